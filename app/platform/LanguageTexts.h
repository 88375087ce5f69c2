#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace tintor
{

// The message table in memory: one text per number 1 to 999, empty until loaded. Other parts read
// language message N from it at the moment they show it. The program has one, in its context.
// Screens that set captions of their own from messages follow languageApplied.
class LanguageTexts : public QObject
{
    Q_OBJECT

public:
    LanguageTexts() = default;

    static constexpr int maxMessages = 999;

    // Language message `nr`; "" while not loaded and for numbers outside 1..999.
    QString message(int nr) const;
    // Numbers outside 1..999 are ignored.
    void setMessage(int nr, const QString &text);
    void clear();
    int code() const { return code_; }
    void setCode(int code) { code_ = code; }

    // "#13#10" in a stored text stands for a line break.
    static QString expandLineBreaks(QString text);

signals:
    // A language has been loaded: the captions of tagged controls and the message table are in
    // language `code`. Receivers are called in the order they connected.
    void languageApplied(int code);

private:
    std::array<QString, maxMessages + 1> messages_;
    int code_ = 1;
};

} // namespace tintor
