/*
 * Holds the message table in a 1000-slot array indexed directly by number, so slot 0 stays unused
 * and out-of-range numbers are refused, never clamped.
 */
#include "LanguageTexts.h"

namespace tintor
{

QString LanguageTexts::message(int nr) const
{
    if (nr < 1 || nr > maxMessages)
        return {};
    return messages_[static_cast<std::size_t>(nr)];
}

void LanguageTexts::setMessage(int nr, const QString &text)
{
    if (nr < 1 || nr > maxMessages)
        return;
    messages_[static_cast<std::size_t>(nr)] = text;
}

void LanguageTexts::clear()
{
    for (auto &text : messages_)
        text.clear();
}

QString LanguageTexts::expandLineBreaks(QString text)
{
    return text.replace(QStringLiteral("#13#10"), QStringLiteral("\r\n"));
}

} // namespace tintor
