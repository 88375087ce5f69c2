#pragma once

#include "FrameDialogs.h"
#include "ProgramContext.h"
#include "UserAccounts.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tintor
{

// The login window. OK runs the login check; a valid login sets the current user and group and
// closes with OK, a wrong one shows language message 63 and keeps the window open.
class TFrmPass : public QDialog
{
    Q_OBJECT
public:
    using LoginCheck = std::function<UserAccounts::LoginResult(const QString &user, const QString &password)>;

    TFrmPass(const ProgramContext &context, const FrameDialogs &dialogs, QWidget *parent = nullptr);

    // The check in use (default: the user table of the data database and the service account).
    void setLoginCheck(LoginCheck check) { check_ = std::move(check); }

    QLabel *lUser = nullptr;
    QLabel *lPassword = nullptr;
    QLineEdit *eUser = nullptr;
    QLineEdit *ePassword = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveUser();
    ProgramContext context_;
    const FrameDialogs &dialogs_;
    LoginCheck check_;
};

} // namespace tintor
