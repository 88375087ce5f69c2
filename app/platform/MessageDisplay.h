#pragma once

#include <QString>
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

// Text of language message `number`. The language module installs the real lookup;
// the default gives "Message <number>".
QString languageMessage(int number);
void setLanguageMessageSource(std::function<QString(int)> source);

} // namespace tintor
