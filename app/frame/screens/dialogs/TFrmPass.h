#pragma once

#include "FrameDialogs.h"
#include "ProgramContext.h"
#include "UserAccounts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tintor
{

// The login window. OK checks the login against the user table of the data database and the
// service account; a valid login sets the current user and group and closes with OK, a wrong one
// shows language message 63 and keeps the window open.
class TFrmPass : public QDialog
{
    Q_OBJECT
public:
    TFrmPass(const ProgramContext &context, const FrameDialogs &dialogs, QWidget *parent = nullptr);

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
};

} // namespace tintor
