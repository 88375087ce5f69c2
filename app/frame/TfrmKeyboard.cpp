#include "TfrmKeyboard.h"

#include "DialogRules.h"
#include "TouchKeyboard.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace tintor
{

TfrmKeyboard *frmKeyboard = nullptr;

TfrmKeyboard::TfrmKeyboard(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmKeyboard"));
    setWindowTitle(QStringLiteral("Tintor Keyboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Keyboard = new TouchKeyboard(this);
    layout->addWidget(Keyboard);
    resize(926, 286);
    connect(Keyboard, &TouchKeyboard::KeyboardSpecialKey, this,
        [this](TouchKeyboard::SpecialKey key) { KeyboardSpecialKey(static_cast<int>(key)); });
}

TfrmKeyboard::~TfrmKeyboard()
{
    if (frmKeyboard == this)
        frmKeyboard = nullptr;
}

void TfrmKeyboard::applySize(int percent)
{
    setFixedSize(KeyboardWindowSize(percent));
}

void TfrmKeyboard::PlaceKeyboard()
{
    PlaceKeyboard(QCursor::pos());
}

void TfrmKeyboard::PlaceKeyboard(QPoint cursor)
{
    const QWidget *linked = Keyboard->linkedControl();
    const QSize fieldSize = linked ? linked->size() : QSize();
    Keyboard->setShiftLock(false);
    move(KeyboardPosition(cursor, fieldSize, size()));
}

void TfrmKeyboard::showFor(QWidget *field)
{
    // While a modal window (the login, a dialog) is up, only that window and the windows that
    // belong to it take input: the keyboard is made to belong to it (without being owned by it),
    // or it could not be pressed.
    QWidget *modal = QApplication::activeModalWidget();
    winId(); // the keyboard's window exists from here on
    QWindow *owner = modal && modal != this ? modal->windowHandle() : nullptr;
    windowHandle()->setTransientParent(owner);
    Keyboard->setLinkedControl(field);
    PlaceKeyboard();
    show();
    raise();
    activateWindow();
}

void TfrmKeyboard::KeyboardSpecialKey(int key)
{
    if (static_cast<TouchKeyboard::SpecialKey>(key) == TouchKeyboard::SpecialKey::Enter)
        close();
}

void TfrmKeyboard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

void TfrmKeyboard::FormDeactivate()
{
    if (isVisible())
        close();
}

} // namespace tintor
