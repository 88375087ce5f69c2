#include "TfrmKeyboard.h"

#include "DialogRules.h"
#include "TouchKeyboard.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMoveEvent>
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
    // The set size is the window's outer size, frame included, as on the fixed 1024 x 768 screen.
    sizePercent_ = percent;
    fittedFrame_ = frameExtent();
    setFixedSize(KeyboardWindowSize(percent) - fittedFrame_);
}

QSize TfrmKeyboard::frameExtent() const
{
    if (!isWindow())
        return {};
    const QSize extent = frameGeometry().size() - geometry().size();
    return extent.isValid() ? extent : QSize();
}

void TfrmKeyboard::fitToFrame()
{
    if (frameExtent() == fittedFrame_)
        return;
    applySize(sizePercent_);
    const QWidget *linked = Keyboard->linkedControl();
    move(KeyboardPosition(placedCursor_, linked ? linked->size() : QSize(), frameGeometry().size()));
}

void TfrmKeyboard::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // the window manager has framed the window: its frame counts in the size and the place
    if (isVisible())
        fitToFrame();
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
    placedCursor_ = cursor;
    if (frameExtent() != fittedFrame_)
        applySize(sizePercent_);
    // placed by its outer frame, so that a title bar stays inside the screen too
    move(KeyboardPosition(cursor, fieldSize, size() + frameExtent()));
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
