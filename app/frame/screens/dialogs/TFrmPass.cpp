/*
 * The login dialog fills the user name from the settings on each show, clears the password and
 * focuses the user field. OK checks the pair through MakeUserAccounts; success stores user and
 * group in the context and accepts, and failure shows an error and leaves the window open. The
 * typed name is written back to the settings when its editing ends and when the dialog ends. On a
 * touchscreen the on-screen keyboard opens for the two fields.
 */
#include "TFrmPass.h"

#include "LanguageTexts.h"
#include "LoginSession.h"
#include "LoginSettings.h"
#include "OperatorDialogs.h"
#include "ScreenLook.h"
#include "Settings.h"
#include "Tag.h"
#include "TfrmKeyboard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tintor
{

TFrmPass::TFrmPass(const ProgramContext &context, const FrameDialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , context_(context)
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("FrmPass"));
    setWindowTitle(QStringLiteral("Login"));
    setFixedSize(400, 190);
    const QFont labelFont = look::arialPx(16, true);
    const QFont editFont = look::arialPx(18);

    auto *title = new QLabel(QStringLiteral("Please log in"), this);
    title->setGeometry(20, 12, 360, 24);
    title->setFont(look::arialPx(18, true));
    SetTag(title, 1202);

    lUser = new QLabel(QStringLiteral("User"), this);
    lUser->setGeometry(20, 50, 120, 30);
    lUser->setFont(labelFont);
    SetTag(lUser, 1200);
    eUser = new QLineEdit(this);
    eUser->setObjectName(QStringLiteral("eUser"));
    eUser->setGeometry(150, 50, 230, 30);
    eUser->setFont(editFont);

    lPassword = new QLabel(QStringLiteral("Password"), this);
    lPassword->setGeometry(20, 90, 120, 30);
    lPassword->setFont(labelFont);
    SetTag(lPassword, 1201);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setGeometry(150, 90, 230, 30);
    ePassword->setFont(editFont);
    ePassword->setEchoMode(QLineEdit::Password);

    btnOk = new QPushButton(QStringLiteral("Yes"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(150, 136, 112, 38);
    btnOk->setDefault(true);
    SetTag(btnOk, 1203);
    look::styleImageButton(btnOk);
    btnCancel = new QPushButton(QStringLiteral("No"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(270, 136, 112, 38);
    SetTag(btnCancel, 1204);
    look::styleImageButton(btnCancel);

    connect(btnOk, &QPushButton::clicked, this, &TFrmPass::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(eUser, &QLineEdit::editingFinished, this, &TFrmPass::saveUser);
    // Both fields' events pass through eventFilter, which opens the keyboard.
    eUser->installEventFilter(this);
    ePassword->installEventFilter(this);
}

void TFrmPass::showEvent(QShowEvent *event)
{
    eUser->setText(context_.settings().user());
    ePassword->clear();
    eUser->setFocus();
    QDialog::showEvent(event);
}

void TFrmPass::saveUser()
{
    // Written only when the name differs, so an unchanged name causes no settings write.
    Settings settings = context_.settings();
    if (settings.user() != eUser->text())
        settings.setUser(eUser->text());
}

void TFrmPass::done(int result)
{
    // Accepting, No and closing the window all end in done, so the typed name is kept even after a
    // cancelled login.
    saveUser();
    QDialog::done(result);
}

bool TFrmPass::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the password field, not the window getting activation back (as when the keyboard
    // closes), or the keyboard would open again at once.
    const bool entered = event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason;
    // The user field opens the keyboard on a mouse press and the password field on focus entry;
    // focus entering the user field alone opens nothing.
    const bool touch = (watched == eUser && event->type() == QEvent::MouseButtonPress)
        || (watched == ePassword && entered);
    // Without a keyboard window, or with the touchscreen setting off, nothing opens.
    if (touch && dialogs_.keyboard && context_.settings().touchscreen())
        dialogs_.keyboard->showFor(static_cast<QWidget *>(watched));
    // The event is never consumed, so the fields still handle it as usual.
    return QDialog::eventFilter(watched, event);
}

void TFrmPass::btnOkClick()
{
    const UserAccounts::LoginResult result
        = MakeUserAccounts(context_.settings()).check(eUser->text(), ePassword->text());
    if (result.ok) {
        context_.login.user = result.user;
        context_.login.group = result.group;
        accept();
        return;
    }
    // Neither field is cleared, so the operator can correct the entry.
    context_.dialogs.error(context_.message(63));
}

} // namespace tintor
