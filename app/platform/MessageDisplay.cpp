#include "MessageDisplay.h"

#include <QDebug>

namespace tintor
{

namespace
{

class WarningDisplay final : public MessageDisplay
{
public:
    void showMessage(const QString &text) override { qWarning().noquote() << text; }
};

WarningDisplay defaultDisplay;
MessageDisplay *currentDisplay = nullptr;
std::function<QString(int)> languageSource;

} // namespace

MessageDisplay &messageDisplay()
{
    return currentDisplay ? *currentDisplay : defaultDisplay;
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
