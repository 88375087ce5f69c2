#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tintor
{

// Where the frame's plain messages go (log file failures, folder creation failures).
// The common dialogs install their information box here; until then messages go to qWarning,
// so code and tests without a screen keep running.
class MessageDisplay
{
public:
    virtual ~MessageDisplay() = default;
    virtual void showMessage(const QString &text) = 0;
};

// The display in use; never null.
MessageDisplay &messageDisplay();

// Installs a display (not owned; nullptr restores the default qWarning display).
void setMessageDisplay(MessageDisplay *display);

// Messages raised before the operator can see them (early in the start, before the information
// box and the language exist) are held: from holdMessages() on, each goes to standard error at
// once and is kept. takeHeldMessages() ends the holding and gives the kept texts, language
// messages looked up only now, for the caller to show.
void holdMessages();
QStringList takeHeldMessages();

// Shows language message `number` followed by `detail` (held as the number while holding).
void showLanguageMessage(int number, const QString &detail = {});

// Text of language message `number`. The language module installs the real lookup;
// the default gives "Message <number>".
QString languageMessage(int number);
void setLanguageMessageSource(std::function<QString(int)> source);

} // namespace tintor
