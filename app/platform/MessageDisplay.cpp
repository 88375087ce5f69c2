/*
 * Routes the frame's plain messages to an exchangeable display, with qWarning as the fallback, and
 * can hold them while the program starts. All state lives in this file: the holding flag and the
 * held list, the installed display pointer and the language lookup. Both the holding display and
 * showLanguageMessage append to the held list. holdMessages() has to come before the early
 * messages. takeHeldMessages() should come after the language source is set, because held numbers
 * become text only when they are taken.
 */
#include "MessageDisplay.h"

#include <QDebug>
#include <QList>
#include <utility>

namespace tintor
{

namespace
{

class WarningDisplay final : public MessageDisplay
{
public:
    void showMessage(const QString &text) override { qWarning().noquote() << text; }
};

struct HeldMessage {
    int number = 0; // language message, 0 for a plain text
    QString text; // the plain text, or the detail after the language message
};

bool holding = false;
QList<HeldMessage> held;

class HoldingDisplay final : public MessageDisplay
{
public:
    void showMessage(const QString &text) override
    {
        qWarning().noquote() << text;
        held.append({ 0, text });
    }
};

WarningDisplay defaultDisplay;
HoldingDisplay holdingDisplay;
MessageDisplay *currentDisplay = nullptr;
std::function<QString(int)> languageSource;

} // namespace

MessageDisplay &messageDisplay()
{
    // While holding, the holding display is used even over an installed one, so every plain
    // message is kept.
    if (holding)
        return holdingDisplay;
    return currentDisplay ? *currentDisplay : defaultDisplay;
}

void holdMessages()
{
    holding = true;
}

QStringList takeHeldMessages()
{
    holding = false;
    QStringList texts;
    // A held number 5 with detail ": x" becomes languageMessage(5) + ": x", using whatever source
    // is installed at this moment.
    for (const HeldMessage &message : std::as_const(held))
        texts.append(message.number ? languageMessage(message.number) + message.text : message.text);
    held.clear();
    return texts;
}

void showLanguageMessage(int number, const QString &detail)
{
    if (holding) {
        // the language may not be loaded yet: standard error names the message by its number
        qWarning().noquote() << QStringLiteral("Message %1").arg(number) + detail;
        held.append({ number, detail });
        return;
    }
    // Outside holding, the number is looked up at once and the result goes to the current display
    // like any plain text.
    messageDisplay().showMessage(languageMessage(number) + detail);
}

void setMessageDisplay(MessageDisplay *display)
{
    currentDisplay = display;
}

QString languageMessage(int number)
{
    if (languageSource)
        return languageSource(number);
    return QStringLiteral("Message %1").arg(number);
}

void setLanguageMessageSource(std::function<QString(int)> source)
{
    languageSource = std::move(source);
}

} // namespace tintor
