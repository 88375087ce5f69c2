/*
 * Draws one head's strip as a column of coloured field boxes in a fixed-size widget. The user
 * scrolls it by dragging or by field-sized steps, or in edit mode clicks a field. imageTop_ is the
 * image's vertical offset in the widget, and painting, hit-testing and dragging all work relative
 * to it. The geometry helpers derive the sizes from the field count and the minimum length.
 */
#include "StripPictureView.h"

#include "EngineLimits.h"
#include "StripPictureGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tintor
{

namespace G = StripPictureGeometry;

StripPictureView::StripPictureView(const JobRecipe &job, int head, int minlength, QWidget *parent)
    : QWidget(parent)
    , job_(job)
    , head_(head)
    , minlength_(std::max(1, minlength))
{
    setFixedSize(G::PictureWidth, G::PanelHeight);
    // Head 1 is named A, head 2 B, and so on.
    setAccessibleName(tr("Strip picture of head %1").arg(QChar(u'A' + head - 1)));
    imageTop_ = G::BottomTop(G::ImageHeight(minlength_));
    setMouseTracking(true);
}

void StripPictureView::showBottom()
{
    setImageTop(G::BottomTop(G::ImageHeight(minlength_)));
}

void StripPictureView::scrollBy(int direction)
{
    const int n = fieldCount();
    // A step is one field's height rounded, but at least 1 pixel, so a height of 0.4 still scrolls
    // by 1.
    const int step = std::max(1, int(std::lround(G::FieldHeight(n, minlength_))));
    setImageTop(G::ScrolledTop(
        imageTop_, direction * step, G::DrawnHeight(n, minlength_), G::ImageHeight(minlength_)));
}

int StripPictureView::fieldCount() const
{
    int n = job_.head(head_).fieldCount;
    return n;
}

void StripPictureView::setImageTop(int top)
{
    imageTop_ = top;
    update();
}

void StripPictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(201, 201, 229));
    p.fillRect(QRect(0, 1, G::PictureWidth, G::WindowHeight), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(0, 1, G::PictureWidth - 1, G::WindowHeight - 1));
    std::array<int, PatchSlots> colours {}, solids {};
    for (int k = 0; k < PatchSlots; ++k) {
        colours[size_t(k)] = job_.field(head_, k + 1).colour;
        // A field whose solidField is 0 counts as its own solid, so field 3 gets 3.
        solids[size_t(k)]
            = job_.field(head_, k + 1).solidField == 0 ? k + 1 : job_.field(head_, k + 1).solidField;
    }
    for (const G::Box &b : G::FieldBoxes(colours, solids, fieldCount(), minlength_)) {
        const int c = colours[size_t(b.field - 1)];
        const QRect box(0, imageTop_ + b.top + 1, G::PictureWidth - 1, b.bottom - b.top - 1);
        // Boxes lying wholly above or below the window are skipped.
        if (box.bottom() < 0 || box.top() > G::WindowHeight)
            continue;
        // The colour keeps red in the low byte, so 0x0000FF paints red and 0xFF0000 paints blue.
        p.fillRect(box, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        p.setPen(Qt::black);
        p.drawRect(box);
        if (b.hatched)
            p.fillRect(box.adjusted(1, 1, -1, -1), QBrush(Qt::black, Qt::BDiagPattern));
    }
}

void StripPictureView::mousePressEvent(QMouseEvent *event)
{
    emit pressed(head_);
    // In edit mode a press never starts a drag, and a y outside fields 1..fieldCount emits only
    // pressed.
    if (editMode) {
        const int imageHeight = G::ImageHeight(minlength_);
        const int y = int(event->position().y()) - imageTop_;
        const int field = G::FieldAt(imageHeight, y, G::FieldHeight(fieldCount(), minlength_));
        if (field >= 1 && field <= fieldCount())
            emit fieldClicked(head_, field);
        return;
    }
    dragging_ = true;
    pressTop_ = imageTop_;
    pressY_ = int(event->globalPosition().y());
}

void StripPictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        // While not dragging, a move reports its y within the image for hover; during a drag with
        // the button already up, nothing is emitted.
        if (!dragging_)
            emit hovered(head_, int(event->position().y()) - imageTop_);
        return;
    }
    setCursor(Qt::SizeVerCursor);
    const int imageHeight = G::ImageHeight(minlength_);
    const int top = pressTop_ + int(event->globalPosition().y()) - pressY_;
    // The new top is taken only while the image's top stays at or above 0 and its bottom stays
    // below 482. Otherwise the anchor moves to the current position, so reversing the drag moves
    // the image at once instead of first making up the overshoot.
    if (top <= 0 && top + imageHeight > 482) {
        setImageTop(top);
        emit scrolled(head_);
    } else {
        pressTop_ = imageTop_;
        pressY_ = int(event->globalPosition().y());
    }
}

void StripPictureView::mouseReleaseEvent(QMouseEvent *)
{
    // Ending the drag lets the next moves report hover positions again.
    dragging_ = false;
    unsetCursor();
}

void StripPictureView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked(head_);
}

} // namespace tintor
