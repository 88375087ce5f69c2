/*
 * Builds a touch keyboard out of tool buttons, and the top-level window that hosts it. Each
 * button's click goes to pressCharacter or pressSpecial, and both route through sendKey to the
 * linked control. A QLineEdit is edited directly; any other widget receives a synthesised key
 * press and release. The window takes its size from a percentage, minus the window manager's
 * frame, and places itself from the cursor and the linked field's size. It fits and places itself
 * again in moveEvent once the frame becomes known, and it closes on Enter or when it loses
 * activation.
 */
#include "TfrmKeyboard.h"

#include "DialogRules.h"
#include "ScreenLook.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tintor
{

namespace
{

// Lower- and upper-case characters of one row; key i takes the i-th character of each, so both
// strings must have the same length.
struct Row {
    const char *lower;
    const char *upper;
};

// Five rows of character keys; special keys are added at the row ends.
constexpr Row rows[] = {
    { "1234567890-", "1234567890_" },
    { "qwertyuiop/", "QWERTYUIOP\\" },
    { "asdfghjkl.,", "ASDFGHJKL:;" },
    { "zxcvbnm+*#@", "ZXCVBNM()&%" },
};

} // namespace

TouchKeyboard::TouchKeyboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Keyboard"));
    const QFont font = look::arialPx(19, true);
    // Keys are appended to keys_ in creation order, and layoutKeys advances each row's x in that
    // order, so creation order is left-to-right order; character keys and backspace repeat while
    // held.
    auto addKey = [&](const QString &caption, QChar lower, QChar upper, double width, int row) {
        auto *button = new QToolButton(this);
        button->setText(caption);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(!lower.isNull() || caption == QLatin1String("<-"));
        keys_.push_back({ button, lower, upper, width, row });
        return button;
    };
    // Rows 0 to 3 come from the table: row 3 starts with Shift, row 0 ends with backspace, row 2
    // ends with Enter, and the space bar alone forms row 4.
    for (int r = 0; r < 4; ++r) {
        const QString lower = QString::fromLatin1(rows[r].lower);
        const QString upper = QString::fromLatin1(rows[r].upper);
        if (r == 3) {
            // Shift has a null character, so updateCaptions never relabels it, and it only toggles
            // the lock.
            shiftButton_ = addKey(QStringLiteral("Shift"), QChar(), QChar(), 1.5, r);
            shiftButton_->setCheckable(true);
            shiftButton_->setAutoRepeat(false);
            connect(
                shiftButton_, &QToolButton::clicked, this, [this] { pressSpecial(SpecialKey::ShiftLock); });
        }
        for (qsizetype i = 0; i < lower.size(); ++i) {
            QToolButton *button = addKey(lower.mid(i, 1), lower[i], upper[i], 1.0, r);
            // The lambda captures the index rather than a pointer, because later push_backs may
            // reallocate keys_ while indexes stay valid.
            const std::size_t index = keys_.size() - 1;
            connect(button, &QToolButton::clicked, this,
                [this, index] { pressCharacter(shift_ ? keys_[index].upper : keys_[index].lower); });
        }
        if (r == 0) {
            QToolButton *back = addKey(QStringLiteral("<-"), QChar(), QChar(), 1.5, r);
            connect(back, &QToolButton::clicked, this, [this] { pressSpecial(SpecialKey::Backspace); });
        }
        if (r == 2) {
            QToolButton *enter = addKey(QStringLiteral("Enter"), QChar(), QChar(), 1.5, r);
            enter->setAutoRepeat(false);
            connect(enter, &QToolButton::clicked, this, [this] { pressSpecial(SpecialKey::Enter); });
        }
    }
    // Space has the same character in both cases and an empty caption; updateCaptions skips it, so
    // the caption stays empty.
    QToolButton *space = addKey(QString(), QChar(' '), QChar(' '), 7.0, 4);
    const std::size_t spaceIndex = keys_.size() - 1;
    connect(
        space, &QToolButton::clicked, this, [this, spaceIndex] { pressCharacter(keys_[spaceIndex].lower); });
    updateCaptions();
}

void TouchKeyboard::setLinkedControl(QWidget *control)
{
    linked_ = control;
}

// The Shift button's checked state follows shift_ even when the call comes from outside, such as
// PlaceKeyboard switching the lock off; the letter captions are then redrawn.
void TouchKeyboard::setShiftLock(bool on)
{
    shift_ = on;
    if (shiftButton_)
        shiftButton_->setChecked(on);
    updateCaptions();
}

void TouchKeyboard::pressCharacter(QChar character)
{
    sendKey(0, QString(character));
}

void TouchKeyboard::pressSpecial(SpecialKey key)
{
    // Enter has no effect on the text; it reaches listeners only through the signal, which
    // TfrmKeyboard uses to close.
    switch (key) {
    case SpecialKey::Backspace:
        sendKey(Qt::Key_Backspace, QString());
        break;
    case SpecialKey::ShiftLock:
        setShiftLock(!shift_);
        break;
    case SpecialKey::Enter:
        break;
    }
    emit KeyboardSpecialKey(key);
}

void TouchKeyboard::sendKey(int key, const QString &text)
{
    // The QPointer becomes null when the linked control is destroyed, so presses made after that
    // are dropped.
    if (linked_.isNull())
        return;
    // A line edit is changed directly and needs no focus; when it is read-only the press is
    // ignored.
    if (auto *edit = qobject_cast<QLineEdit *>(linked_.data())) {
        if (edit->isReadOnly())
            return;
        if (key == Qt::Key_Backspace)
            edit->backspace();
        else
            edit->insert(text);
        return;
    }
    // For other widgets the key code is the given key or, for text, the upper-cased code of its
    // first character: 'a' gives 0x41, Qt::Key_A, while the event text keeps the lower case.
    const int code = key != 0 ? key : (text.isEmpty() ? 0 : text.at(0).toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(linked_.data(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(linked_.data(), &release);
}

void TouchKeyboard::updateCaptions()
{
    // Only character keys other than space are relabelled; special keys keep their fixed captions.
    for (const Key &key : keys_)
        if (!key.lower.isNull() && key.lower != QChar(' '))
            key.button->setText(QString(shift_ ? key.upper : key.lower));
}

void TouchKeyboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutKeys();
}

// Units per row: row 0 is 11 keys plus backspace 1.5, row 2 is 11 plus Enter 1.5, row 3 is Shift
// 1.5 plus 11, row 1 is 11 after a 0.5 indent, and row 4 is the 7-unit space bar.
void TouchKeyboard::layoutKeys()
{
    // Every row is 12.5 key units wide; the space bar row is centred.
    constexpr double unitsPerRow = 12.5;
    constexpr int rowCount = 5;
    const double unit = width() / unitsPerRow;
    const double rowHeight = static_cast<double>(height()) / rowCount;
    const int gap = 3;
    // Starting x of each row in pixels; (12.5 - 7) / 2 = 2.75 units centres the space bar.
    double x[rowCount] = { 0, 0.5 * unit, 0, 0, 2.75 * unit };
    for (const Key &key : keys_) {
        const double w = key.width * unit;
        // Each key is inset by the 3 px gap, 1 px at the left and top (3 / 2 in integer division);
        // at width 926 the unit is 74.08, so row 0's first key sits at x 1 and is 71 px wide.
        key.button->setGeometry(static_cast<int>(x[key.row]) + gap / 2,
            static_cast<int>(key.row * rowHeight) + gap / 2, static_cast<int>(w) - gap,
            static_cast<int>(rowHeight) - gap);
        x[key.row] += w;
    }
}

// A framed top-level window that stays on top and has a close button; the keyboard fills it with
// no margins.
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
    // Size used until applySize fixes one.
    resize(926, 286);
    // The enum is forwarded as an int to the private handler, which closes the window on Enter.
    connect(Keyboard, &TouchKeyboard::KeyboardSpecialKey, this,
        [this](TouchKeyboard::SpecialKey key) { KeyboardSpecialKey(static_cast<int>(key)); });
}

TfrmKeyboard::~TfrmKeyboard() = default;

void TfrmKeyboard::applySize(int percent)
{
    // The set size is the window's outer size, frame included, as on the fixed 1024 x 768 screen.
    sizePercent_ = percent;
    // The frame measured now is recorded, so that fitToFrame and PlaceKeyboard can tell when it
    // has changed; setFixedSize also stops the user from resizing the window.
    fittedFrame_ = frameExtent();
    setFixedSize(KeyboardWindowSize(percent) - fittedFrame_);
}

QSize TfrmKeyboard::frameExtent() const
{
    if (!isWindow())
        return {};
    // Outer size minus client size; before the window manager frames the window both are equal and
    // the extent is 0 x 0.
    const QSize extent = frameGeometry().size() - geometry().size();
    return extent.isValid() ? extent : QSize();
}

void TfrmKeyboard::fitToFrame()
{
    // Returns while the frame is the one the size was fitted to; after applySize records the new
    // frame, the move below re-enters through moveEvent and stops here.
    if (frameExtent() == fittedFrame_)
        return;
    applySize(sizePercent_);
    const QWidget *linked = Keyboard->linkedControl();
    // Places the window again from the cursor that PlaceKeyboard remembered, now using the real
    // outer size.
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
    // Remembered so that fitToFrame can place the window again with the same cursor once the frame
    // is known.
    placedCursor_ = cursor;
    // The size is fitted again only when the frame differs from the one last fitted to.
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
    // The keyboard is never made its own transient parent; with no modal window up, the owner is
    // null, which clears any earlier one.
    QWindow *owner = modal && modal != this ? modal->windowHandle() : nullptr;
    // windowHandle() is non-null here only because winId() created the native window.
    windowHandle()->setTransientParent(owner);
    Keyboard->setLinkedControl(field);
    // The field is linked before placing, because PlaceKeyboard reads the linked field's size.
    PlaceKeyboard();
    show();
    // Raised and activated, so that a later loss of activation closes it through changeEvent.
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
    // Any activation change that leaves this window inactive closes it, for example a touch on
    // another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

void TfrmKeyboard::FormDeactivate()
{
    // Deactivation of a hidden window is ignored.
    if (isVisible())
        close();
}

} // namespace tintor
