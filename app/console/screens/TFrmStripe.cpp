/*
 * Builds and drives the stripe view widget, which is only ever painted from StripeView's state.
 * Each head position gets a silver panel holding a StripeRowImage that paints its row of field
 * cells, one hidden StripeCellButton per field slot for keyboard and assistive access, and two
 * scroll arrow labels; compact-display buttons sit in PanelRight and run-display buttons stand at
 * the right edge. Presses and moves on a row are passed to StripeView, whose changed signal runs
 * refresh to re-read geometry, visibility and button faces, while cellChanged runs refreshCell to
 * repaint one cell's column. Hovering a row asks the view for a Hover result that shows, moves or
 * hides the field information window.
 */
#include "TFrmStripe.h"

#include "ConsoleReadingLink.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "ScreenLook.h"
#include "TFrmFieldInfo.h"
#include "Tag.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace tintor
{

namespace
{

// The widget paints its own background in this colour; without autofill the palette's Window
// colour would not be drawn.
void fill(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// A tag of 0 leaves the button untagged; btnDensity is created that way.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int tag, const QRect &geometry,
    int pixels, const QString &accessibleName)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    if (tag)
        SetTag(b, tag);
    look::styleImageButton(b, pixels);
    b->setAccessibleName(accessibleName);
    return b;
}

// A control whose screen is not in the program is disabled and says why.
void offer(QAbstractButton *b, bool available, const QString &screen)
{
    // When available the tooltip becomes empty. The comparisons keep each refresh from setting
    // unchanged text again.
    b->setEnabled(available);
    const QString description = available
        ? QString()
        : QStringLiteral("Not available: %1 is not part of this program yet.").arg(screen);
    if (b->toolTip() != description)
        b->setToolTip(description);
    if (!available && b->accessibleDescription() != description)
        b->setAccessibleDescription(description);
}

// 60 x 42 transparent picture with a filled navy arrow of seven points whose tip is at the left
// edge (2, 21).
QPixmap arrowPicture()
{
    QPixmap pixmap(60, 42);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 128));
    p.setPen(Qt::NoPen);
    // The web runs from right to left under the heads: field 1 comes first.
    const QPoint arrow[]
        = { { 2, 21 }, { 24, 2 }, { 24, 13 }, { 58, 13 }, { 58, 29 }, { 24, 29 }, { 24, 40 } };
    p.drawPolygon(arrow, 7);
    return pixmap;
}

// Smaller text for crowded rows: below 16 fields 11 pt, 16 to 24 fields 10 pt, 25 to 34 fields 8
// pt bold, above 34 fields 8 pt regular. For example, 20 fields give 10 pt bold.
QFont cellFont(int fieldCount)
{
    QFont font(QStringLiteral("Arial"), 9, QFont::Bold);
    if (fieldCount < 16)
        font.setPointSize(11);
    else if (fieldCount <= 24)
        font.setPointSize(10);
    else if (fieldCount <= 34)
        font.setPointSize(8);
    else {
        font.setPointSize(8);
        font.setBold(false);
    }
    return font;
}

} // namespace

// Mouse tracking delivers moves without a button held, which the hover information needs.
StripeRowImage::StripeRowImage(StripeView &view, int head, const QImage &hatch, QWidget *parent)
    : QWidget(parent)
    , view_(view)
    , head_(head)
    , hatch_(hatch)
{
    setObjectName(QStringLiteral("ImgStrip%1").arg(head));
    setAccessibleName(QStringLiteral("Strip of head %1").arg(head));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

// Cells under 3 x 3 pixels have no inside to hatch. The hatch is drawn 1 pixel inside the outline,
// from the bitmap's top-left corner, at most 45 pixels high.
void StripeRowImage::hatch(QPainter &painter, const QRect &cell)
{
    if (hatch_.isNull() || cell.width() < 3 || cell.height() < 3)
        return;
    // Copied with OR: the colour stays only where the hatch is black.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    const QRect inside = cell.adjusted(1, 1, -1, -1);
    painter.drawImage(inside.topLeft(), hatch_, QRect(0, 0, inside.width(), std::min(inside.height(), 45)));
    painter.restore();
}

// The event rectangle is cleared to silver first, so both display modes draw over a blank row.
void StripeRowImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ConsoleColours::Silver);
    if (view_.runDisplay())
        paintRun(painter, event->rect());
    else
        paintCompact(painter);
}

// A usedWidth of 0 marks a row that was cleared or never drawn. Cells come from DrawStripeHead,
// already packed, and each gets a 1-pixel black outline inside its rectangle.
void StripeRowImage::paintCompact(QPainter &painter)
{
    const StripeView::Row &r = view_.row(head_);
    if (r.usedWidth == 0)
        return;
    painter.setPen(Qt::black);
    for (const StripeView::Cell &c : r.cells) {
        const QRect cell(c.left, 0, c.right - c.left, StripeView::CompactRowHeight);
        painter.fillRect(cell, c.colour);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        if (c.hatched)
            hatch(painter, cell);
    }
}

// Each field's column runs from R - w to R, with R the cell's exclusive right edge. The cell is
// split along its diagonal: the upper-left triangle shows the reference colour, the lower-right
// triangle the display colour once a class is set. Columns outside the dirty rectangle are
// skipped, so refreshCell's narrow update repaints only one field.
void StripeRowImage::paintRun(QPainter &painter, const QRect &dirty)
{
    const StripeView::Row &r = view_.row(head_);
    if (r.fieldWidth <= 0)
        return;
    // The clamp keeps f - 1 within the PatchSlots run cells, even if the job reports more fields.
    const int n = std::clamp<int>(view_.fieldCountOf(head_), 0, PatchSlots);
    const int w = static_cast<int>(std::nearbyint(r.fieldWidth));
    const QFont font = cellFont(n);
    for (int f = 1; f <= n; ++f) {
        const StripeView::RunCell &c = r.run[static_cast<size_t>(f - 1)];
        const QRect cell = view_.cellRect(head_, f);
        const int R = cell.left() + cell.width();
        if (!c.drawn || R < dirty.left() || R - w > dirty.right())
            continue;
        const int left = cell.left();
        const int top = cell.top();
        const int right = R - 1;
        const int bottom = cell.top() + cell.height() - 1;
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.reference);
        const QPoint upper[] = { { left, top }, { right, top }, { left, bottom } };
        painter.drawPolygon(upper, 3);
        painter.setBrush(c.cls != 0 ? c.display : c.reference);
        const QPoint lower[] = { { right, top }, { left, bottom }, { right, bottom } };
        painter.drawPolygon(lower, 3);
        painter.setBrush(Qt::NoBrush);
        if (c.hatched)
            hatch(painter, cell);

        painter.setFont(font);
        painter.setPen(c.markColour);
        const QString mark = ConsoleReadingLink::markText(c.mark);
        painter.drawText(QRect(left, top + 14, cell.width(), 22), Qt::AlignHCenter | Qt::AlignVCenter, mark);

        // The density strip above the cell is filled silver before its text is drawn, so a shorter
        // new value leaves no old digits behind.
        const QRect above(R - w, 0, w, 19);
        painter.fillRect(above, ConsoleColours::Silver);
        painter.setPen(Qt::black);
        painter.drawText(above.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop, c.density);
        // Deviation box from y 68, 18 pixels high, in the colour set by the field's class; it gets
        // an outline only when the class is nonzero.
        const QRect below(R - w, 68, w, 18);
        painter.fillRect(below, c.deviationColour);
        painter.drawText(below, Qt::AlignHCenter | Qt::AlignVCenter, c.deviation);
        if (c.cls != 0)
            painter.drawRect(below.adjusted(0, 0, -1, -1));
    }
}

// The row-local x picks the field, and the global x anchors a scroll drag.
void StripeRowImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        view_.mouseDown(head_, event->position().toPoint().x(), event->globalPosition().toPoint().x());
}

// Scrolling uses the global x because refresh moves this widget to the row's new imageLeft while
// dragging, so a local x would shift under the cursor. The local x is emitted on every move for
// the hover window.
void StripeRowImage::mouseMoveEvent(QMouseEvent *event)
{
    view_.mouseMove(head_, event->globalPosition().toPoint().x(), event->buttons() & Qt::LeftButton);
    emit hovered(head_, event->position().toPoint().x());
}

void StripeRowImage::mouseReleaseEvent(QMouseEvent *)
{
    view_.mouseUp();
}

// All HeadPositions rows are built up front, and refresh later shows only the rows in use. The
// cell buttons are children of the row image, so StripeView::cellRect's image coordinates place
// them directly. They are transparent for the mouse so presses reach the row, and take only Tab
// focus; activating one calls pickField like a click.
TFrmStripe::TFrmStripe(StripeView &view, const LanguageTexts &texts, const QImage &hatch, QWidget *parent)
    : QWidget(parent)
    , view_(view)
    , texts_(texts)
{
    setObjectName(QStringLiteral("FrmStripe"));
    setAccessibleName(QStringLiteral("Stripe view"));
    fill(this, ConsoleColours::Silver);
    setMouseTracking(true);
    for (int h = 1; h <= HeadPositions; ++h) {
        const size_t i = static_cast<size_t>(h - 1);
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("PanelStripe%1").arg(h));
        fill(panel, ConsoleColours::Silver);
        PanelStripe[i] = panel;
        auto *image = new StripeRowImage(view_, h, hatch, panel);
        connect(image, &StripeRowImage::hovered, this, &TFrmStripe::showHover);
        ImgStrip[i] = image;
        for (int f = 1; f <= PatchSlots; ++f) {
            auto *cell = new StripeCellButton(image);
            cell->setObjectName(QStringLiteral("cell%1_%2").arg(h).arg(f));
            cell->setAccessibleName(QStringLiteral("Head %1 field %2").arg(h).arg(f));
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            cell->setFocusPolicy(Qt::TabFocus);
            cell->hide();
            connect(cell, &QAbstractButton::clicked, this, [this, h, f] { view_.pickField(h, f); });
            cells_[i][static_cast<size_t>(f - 1)] = cell;
        }
        // Arrow labels are children of the view, not of the panel, and appear only when the row
        // can scroll that way.
        lLeft[i] = new QLabel(QString(QChar(0x25C0)), this);
        lLeft[i]->setObjectName(QStringLiteral("lLeft%1").arg(h));
        lLeft[i]->setAccessibleName(QStringLiteral("Strip of head %1 continues to the left").arg(h));
        lRight[i] = new QLabel(QString(QChar(0x25B6)), this);
        lRight[i]->setObjectName(QStringLiteral("lRight%1").arg(h));
        lRight[i]->setAccessibleName(QStringLiteral("Strip of head %1 continues to the right").arg(h));
        for (QLabel *l : { lLeft[i], lRight[i] }) {
            l->setFont(look::arialPx(13, true));
            l->resize(16, 18);
            l->hide();
        }
    }
    PanelRight = new QWidget(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    fill(PanelRight, ConsoleColours::Silver);
    // The compact pair lives in PanelRight and the run-display "L" pair at the right edge. Both
    // pairs share the tags 1600 and 1601, and btnContL carries 1012 like the main screen's
    // Continue.
    btnEdit = button(PanelRight, "btnEdit", QStringLiteral("Edit"), 1600, QRect(5, 8, 108, 35), 19,
        QStringLiteral("Edit fields"));
    btnSelect = button(PanelRight, "btnSelect", QStringLiteral("Select"), 1601, QRect(5, 50, 108, 35), 19,
        QStringLiteral("Select or scroll fields"));
    btnEditL = button(this, "btnEditL", QStringLiteral("Edit"), 1600, QRect(863, 10, 144, 47), 24,
        QStringLiteral("Edit fields (run display)"));
    btnSelectL = button(this, "btnSelectL", QStringLiteral("Select"), 1601, QRect(863, 60, 144, 47), 24,
        QStringLiteral("Select or scroll fields (run display)"));
    btnContL = button(this, "btnContL", QStringLiteral("Continue"), 1012, QRect(863, 108, 144, 47), 22,
        QStringLiteral("Continue (stripe view)"));
    btnDensity = button(this, "btnDensity", QStringLiteral("?"), 0, QRect(863, 160, 144, 47), 22,
        QStringLiteral("Density or tone value"));
    ImgArrow = new QLabel(this);
    ImgArrow->setObjectName(QStringLiteral("ImgArrow"));
    ImgArrow->setAccessibleName(QStringLiteral("Web direction"));
    ImgArrow->setPixmap(arrowPicture());
    ImgArrow->resize(60, 42);
    // Edit asks for mode 1 and Select for mode 0. SetStripeMode turns a mode off when its button
    // is pressed while that mode is on.
    for (QPushButton *b : { btnEdit, btnEditL })
        connect(b, &QPushButton::clicked, this, [this] { view_.SetStripeMode(1); });
    for (QPushButton *b : { btnSelect, btnSelectL })
        connect(b, &QPushButton::clicked, this, [this] { view_.SetStripeMode(0); });
    connect(btnDensity, &QPushButton::clicked, this, [this] { view_.btnDensityClick(); });
    connect(btnContL, &QPushButton::clicked, this, &TFrmStripe::continuePressed);

    // The information window is a child of the main screen rather than of this view, so it can
    // stand anywhere over the screen. It is therefore deleted explicitly in the destructor. The
    // event filter catches the mouse moving onto it.
    fieldInfo_ = new TFrmFieldInfo(&texts_, parent);
    fieldInfo_->setMouseTracking(true);
    fieldInfo_->installEventFilter(this);

    // The view's signals drive every redraw. The final refresh applies the starting geometry and
    // visibility.
    connect(&view_, &StripeView::changed, this, &TFrmStripe::refresh);
    connect(&view_, &StripeView::cellChanged, this, &TFrmStripe::refreshCell);
    hide();
    refresh();
}

TFrmStripe::~TFrmStripe()
{
    // fieldInfo_ belongs to the main screen's children, so this view deletes it itself.
    delete fieldInfo_;
}

void TFrmStripe::showContinue(bool visible)
{
    // An unchanged state skips the full refresh.
    if (continueVisible_ == visible)
        return;
    continueVisible_ = visible;
    refresh();
}

// A cell gets an empty rectangle for an unused head or for a slot beyond the head's field count.
// The compact display shows cells only once the row has been drawn (usedWidth above 0).
// isVisibleTo compares the cell's own shown state relative to its row, even while the whole view
// is hidden.
void TFrmStripe::placeCells(int head)
{
    const size_t i = static_cast<size_t>(head - 1);
    const bool used = head <= view_.headCount();
    const int n = view_.fieldCountOf(head);
    for (int f = 1; f <= PatchSlots; ++f) {
        StripeCellButton *cell = cells_[i][static_cast<size_t>(f - 1)];
        const QRect rect = used && f <= n ? view_.cellRect(head, f) : QRect();
        const bool shown = !rect.isEmpty() && (view_.runDisplay() || view_.row(head).usedWidth > 0);
        if (shown && cell->geometry() != rect)
            cell->setGeometry(rect);
        if (cell->isVisibleTo(ImgStrip[i]) != shown)
            cell->setVisible(shown);
    }
}

// Order matters: the view's geometry is set first, because PanelRight, ImgArrow and the hover
// clamping read width() and height().
void TFrmStripe::refresh()
{
    const bool run = view_.runDisplay();
    const QRect place = view_.viewRect();
    if (geometry() != place)
        setGeometry(place);
    const int heads = view_.headCount();
    for (int h = 1; h <= HeadPositions; ++h) {
        const size_t i = static_cast<size_t>(h - 1);
        const StripeView::Row &r = view_.row(h);
        const bool used = h <= heads;
        PanelStripe[i]->setVisible(used);
        if (!used) {
            lLeft[i]->hide();
            lRight[i]->hide();
            continue;
        }
        PanelStripe[i]->setGeometry(StripeView::PanelLeft, r.panelTop, StripeView::PanelWidth, r.panelHeight);
        // imageLeft is 0 or negative: a wide image is right-aligned in its panel and scrolled by
        // moving it.
        ImgStrip[i]->setGeometry(r.imageLeft, 0, view_.imageWidth(), r.panelHeight);
        // Arrow labels sit 35 pixels below the panel top in the run display and 15 in the compact
        // one.
        const int arrowTop = r.panelTop + (run ? 35 : 15);
        lLeft[i]->move(StripeView::ArrowLeft, arrowTop);
        lRight[i]->move(StripeView::ArrowRight, arrowTop);
        lLeft[i]->setVisible(r.leftArrow);
        lRight[i]->setVisible(r.rightArrow);
        placeCells(h);
        ImgStrip[i]->update();
    }
    // PanelRight takes the rightmost 118 pixels and exists only in the compact display.
    PanelRight->setGeometry(width() - 118, 0, 118, height());
    PanelRight->setVisible(!run);
    btnSelect->setVisible(view_.selectOffered());
    btnEditL->setVisible(run);
    btnDensity->setVisible(run);
    btnSelectL->setVisible(run && view_.selectOffered());
    btnContL->setVisible(run && continueVisible_);
    // Run buttons stack down from Edit at y 10. With Select shown, Continue drops from 108 to 158,
    // and "?" moves from 160 to 208 only when both are shown. For example, with Select hidden and
    // Continue shown, Continue sits at 108 and "?" at 160.
    btnContL->move(btnContL->x(), btnSelectL->isVisibleTo(this) ? 158 : 108);
    // "Continue" moved down under "Select": "?" follows below it.
    btnDensity->move(
        btnDensity->x(), btnSelectL->isVisibleTo(this) && btnContL->isVisibleTo(this) ? 208 : 160);
    ImgArrow->setVisible(run);
    // The arrow is right-aligned with Edit's right edge and vertically centred in the view.
    ImgArrow->move(
        btnEditL->x() + btnEditL->width() - ImgArrow->width(), height() / 2 - ImgArrow->height() / 2);
    if (btnDensity->text() != view_.densityCaption())
        btnDensity->setText(view_.densityCaption());
    look::setOnOffFace(btnEdit, view_.editOn());
    look::setOnOffFace(btnEditL, view_.editOn());
    look::setOnOffFace(btnSelect, view_.selectOn());
    look::setOnOffFace(btnSelectL, view_.selectOn());
    for (QPushButton *b : { btnEdit, btnEditL })
        offer(b, view_.fieldSettingsAvailable(), QStringLiteral("the colour settings"));
    // The row cursors follow the view's state: Drag during a pending assignment, ResizeHorizontal
    // during a scroll drag.
    Qt::CursorShape shape = Qt::PointingHandCursor;
    if (view_.cursor() == StripeView::Cursor::Drag)
        shape = Qt::DragCopyCursor;
    else if (view_.cursor() == StripeView::Cursor::ResizeHorizontal)
        shape = Qt::SizeHorCursor;
    for (StripeRowImage *image : ImgStrip)
        if (image->cursor().shape() != shape)
            image->setCursor(shape);
    const bool visible = view_.visible();
    if (isVisible() != visible)
        setVisible(visible);
    // The trend chart stands over the run display while it is open.
    if (visible && !chartShown_)
        raise();
    // A hidden view also takes the information window down, since that window belongs to the main
    // screen.
    if (!visible)
        fieldInfo_->hide();
}

// The accessible description is kept current even while the view is hidden. Only the column of
// this one field is repainted. For example, a cell at left 700, 64 wide, with w = 64 has right()
// 763, so the update covers x 699 to 764 over the full run row height; that takes in the density
// strip, the cell and the deviation box.
void TFrmStripe::refreshCell(int head, int field)
{
    if (head < 1 || head > HeadPositions || field < 1 || field > PatchSlots)
        return;
    const StripeView::RunCell &c = view_.row(head).run[static_cast<size_t>(field - 1)];
    StripeCellButton *cell = cellButton(head, field);
    const QString description
        = QStringList { c.density, ConsoleReadingLink::markText(c.mark), c.deviation }.join(' ');
    if (cell->accessibleDescription() != description)
        cell->setAccessibleDescription(description);
    if (!isVisible())
        return;
    const QRect rect = view_.cellRect(head, field);
    const int w = static_cast<int>(std::nearbyint(view_.row(head).fieldWidth));
    ImgStrip[static_cast<size_t>(head - 1)]->update(
        QRect(rect.right() - w, 0, w + 2, StripeView::RunRowHeight));
}

void TFrmStripe::showHover(int head, int x)
{
    // Keep leaves the window as it is, Hide takes it down, and Show places it with its bottom-left
    // corner at hover.bottomLeft.
    const StripeView::Hover hover = view_.hover(head, x, colourSettingsActive_, chartShown_);
    switch (hover.action) {
    case FieldInformation::Action::Keep:
        return;
    case FieldInformation::Action::Hide:
        fieldInfo_->hide();
        return;
    case FieldInformation::Action::Show:
        break;
    }
    fieldInfo_->showContent(hover.content);
    QWidget *screen = parentWidget();
    // Clamped so the window stays inside the main screen's width. Without a parent only the lower
    // bound of 0 applies. The y value is kept from going above the top edge.
    const int limitX = screen ? screen->width() - fieldInfo_->width() : hover.bottomLeft.x();
    const int x0 = std::clamp(hover.bottomLeft.x(), 0, std::max(0, limitX));
    const int y0 = std::max(0, hover.bottomLeft.y() - fieldInfo_->height());
    fieldInfo_->move(x0, y0);
    fieldInfo_->show();
    fieldInfo_->raise();
}

// leaveRows clears the view's current information field.
void TFrmStripe::mouseMoveEvent(QMouseEvent *event)
{
    // Over the view outside the rows: the information window goes.
    fieldInfo_->hide();
    view_.leaveRows();
    QWidget::mouseMoveEvent(event);
}

// The window opens above the cursor, so a move onto it means the cursor has left the row. The
// event is still passed on.
bool TFrmStripe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fieldInfo_ && event->type() == QEvent::MouseMove) {
        fieldInfo_->hide();
        view_.leaveRows();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmStripe::hideEvent(QHideEvent *event)
{
    // The information window lives outside this widget, so it would otherwise stay up after the
    // view hides.
    fieldInfo_->hide();
    QWidget::hideEvent(event);
}

} // namespace tintor
