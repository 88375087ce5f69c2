#pragma once

#include <QString>
#include <QStringList>

namespace tintor
{

class LanguageTexts;

// How the program talks to the operator: the information box in its styles and the confirmation
// box. The screens implement it with the program's windows; tests record instead.
class OperatorDialogs
{
public:
    virtual ~OperatorDialogs() = default;
    // Information style, modal.
    virtual void information(const QString &text) = 0;
    // Error style, modal (also used for warnings and the frame's plain failure messages).
    virtual void error(const QString &text) = 0;
    // Yes/No question, modal; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // Language message `number` followed by `detail`, error style. Dialogs that hold messages
    // until the language is loaded keep the number and look the text up later.
    virtual void errorMessage(const LanguageTexts &texts, int number, const QString &detail = {});
};

// The program's dialogs as every part sees them. Until the screens' dialogs are attached, texts
// go to the warning output (confirmations answer No). From holdMessages() on, early in the start
// before the information box and the language exist, each error also is kept;
// takeHeldMessages() ends the holding and gives the kept texts (language messages looked up only
// now) for the caller to show.
class ProgramDialogs final : public OperatorDialogs
{
public:
    explicit ProgramDialogs(const LanguageTexts &texts);

    // The screens' dialogs (not owned); nullptr goes back to the warning output.
    void attach(OperatorDialogs *screens) { screens_ = screens; }

    void holdMessages() { holding_ = true; }
    QStringList takeHeldMessages();

    void information(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    void errorMessage(const LanguageTexts &texts, int number, const QString &detail = {}) override;

private:
    struct HeldMessage {
        int number = 0; // language message, 0 for a plain text
        QString text; // the plain text, or the detail after the language message
    };

    const LanguageTexts &texts_;
    OperatorDialogs *screens_ = nullptr;
    bool holding_ = false;
    QList<HeldMessage> held_;
};

} // namespace tintor
