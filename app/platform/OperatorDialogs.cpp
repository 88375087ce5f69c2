/*
 * Implements the base errorMessage and ProgramDialogs. ProgramDialogs forwards to the attached
 * screens' dialogs, or to the warning output when none are attached. While holding, error and
 * errorMessage also keep each text or message number in held_. takeHeldMessages then looks the
 * numbers up in texts_, so the language loaded in the meantime supplies the text.
 */
#include "OperatorDialogs.h"

#include "LanguageTexts.h"

#include <QDebug>

namespace tintor
{

void OperatorDialogs::errorMessage(const LanguageTexts &texts, int number, const QString &detail)
{
    error(texts.message(number) + detail);
}

ProgramDialogs::ProgramDialogs(const LanguageTexts &texts)
    : texts_(texts)
{
}

QStringList ProgramDialogs::takeHeldMessages()
{
    holding_ = false;
    QStringList texts;
    for (const HeldMessage &message : std::as_const(held_))
        texts.append(message.number ? texts_.message(message.number) + message.text : message.text);
    held_.clear();
    return texts;
}

void ProgramDialogs::information(const QString &text)
{
    // information and confirm ignore holding: only error texts are kept.
    if (screens_)
        screens_->information(text);
    else
        qWarning().noquote() << text;
}

void ProgramDialogs::error(const QString &text)
{
    if (holding_) {
        qWarning().noquote() << text;
        held_.append({ 0, text });
    } else if (screens_) {
        screens_->error(text);
    } else {
        qWarning().noquote() << text;
    }
}

bool ProgramDialogs::confirm(const QString &text)
{
    if (screens_)
        return screens_->confirm(text);
    qWarning().noquote() << text;
    // With no screens nobody can answer, so the question counts as No.
    return false;
}

void ProgramDialogs::errorMessage(const LanguageTexts &texts, int number, const QString &detail)
{
    if (holding_) {
        // the language may not be loaded yet: the warning output names the message by its number
        qWarning().noquote() << QStringLiteral("Message %1").arg(number) + detail;
        held_.append({ number, detail });
        return;
    }
    // Here holding is off, so error() routes the text by screens_ alone.
    error(texts.message(number) + detail);
}

} // namespace tintor
