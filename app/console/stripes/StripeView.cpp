/*
 * Holds the stripe display's state for each head row and works out its geometry. All x positions
 * are measured leftwards from the right edge of an image imageWidth_ wide, because field 1 lies at
 * the right; each row's imageLeft shifts that image inside its panel for scrolling. The compact
 * display packs only fields with a reference colour into Cells, while the run display gives every
 * field a fixed-width column whose RunCell DrawStripeField fills with colours, mark, density and
 * deviation text. The mouse handlers act by mode (Edit opens the field editor, Scroll drags a row,
 * Select assigns or selects a field). Every state change emits changed, or cellChanged for one run
 * cell, for TFrmStripe to redraw.
 */
#include "StripeView.h"

#include "Colorimetry.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "MeasurementEvaluation.h"
#include "RecipeOpeners.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tintor
{

namespace
{

// Rounded to the nearest whole number, halves to the even neighbour.
int roundEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// Panel tops of the compact display by head count.
constexpr int CompactTops[4][4] = { { 73 }, { 33, 114 }, { 13, 73, 133 }, { 12, 71, 130, 189 } };

constexpr int CellTop = 20; // run display: the density text above, the deviation box below
constexpr int CellBottom = 67;

QColor colourOf(uint32_t value)
{
    // The unsigned colour value is passed on as the signed value fromColourValue takes.
    return ColourPanels::fromColourValue(static_cast<int32_t>(value));
}

} // namespace

StripeView::StripeView(const StripePeers &peers, int minLengthAtCreation, QObject *parent)
    : QObject(parent)
    , peers_(peers)
{
    // When 64 × minLength exceeds PanelWidth the image is wider than the panel and imageLeft
    // becomes negative, which right-aligns the image's end with the panel's.
    setMinLength(minLengthAtCreation);
    // A short minimum field length would leave the image narrower than its panel: the image is
    // never narrower than the panel, so that every cell lies inside it.
    imageWidth_ = std::max(PanelWidth, 64 * minLength_);
    for (Row &r : rows_)
        r.imageLeft = PanelWidth - imageWidth_;
    SetStripeDisplay(false);
}

void StripeView::setFieldSettings(FieldEditorOpener *opener)
{
    fieldSettings_ = opener;
    // Losing the field editor while in edit mode leaves edit mode through SetStripeMode(0).
    if (!opener && mode_ == Mode::Edit)
        SetStripeMode(0);
    emit changed();
}

int StripeView::headCount() const
{
    // Never below 1, so CompactTops[n - 1] and the run gap's division stay valid.
    return std::clamp(peers_.state.headCount, 1, HeadPositions);
}

int StripeView::fieldCount(int head) const
{
    return std::clamp<int>(peers_.job.head(head).fieldCount, 0, PatchSlots);
}

bool StripeView::halftone(int head, int field) const
{
    const int solid = peers_.job.field(head, field).solidField;
    // A halftone field names a different, valid field as its solid field. A field naming itself or
    // 0 counts as solid.
    return solid >= 1 && solid <= PatchSlots && solid != field;
}

bool StripeView::ready() const
{
    // The console counts as ready while its OK button is shown.
    return peers_.display.isVisible(ConsoleControl::btnOK);
}

QString StripeView::hundredths(double value) const
{
    // Values are held in hundredths: 1234 shows as "12.34" in the current locale.
    return QLocale().toString(value / 100.0, 'f', 2);
}

QRect StripeView::viewRect() const
{
    if (runDisplay_)
        return { ViewLeft, MainTop + 1, ViewWidth, MainHeight };
    // At least as high as its rows reach: the last row's top plus its height and a margin.
    const int n = headCount();
    const int rows = CompactTops[n - 1][n - 1] + CompactRowHeight + 10;
    // The compact view is anchored to the bottom of the screen. For example, with 3 heads its
    // height is the largest of 191 (3 × 57 + 20), BottomHeight + 2, and 133 + CompactRowHeight +
    // 10.
    const int height = std::max({ n * 57 + 20, BottomHeight + 2, rows });
    return { ViewLeft, ScreenHeight - height, ViewWidth, height };
}

// Rows with no strip or no fields keep their previous widths. Fields share the panel evenly but
// are never narrower than minLength. When minLength × n exceeds PanelWidth, usedWidth exceeds the
// panel and the row needs scrolling.
void StripeView::computeWidths(int head)
{
    Row &r = mutableRow(head);
    const int n = fieldCount(head);
    if (peers_.job.head(head).strip == 0 || n == 0)
        return;
    r.usedWidth = std::max(PanelWidth, minLength_ * n);
    r.fieldWidth = std::max(static_cast<double>(PanelWidth) / n, static_cast<double>(minLength_));
}

void StripeView::SetStripeDisplay(bool run)
{
    // Rows beyond the head count only lose their arrows.
    runDisplay_ = run;
    const int n = headCount();
    for (int h = 1; h <= HeadPositions; ++h) {
        Row &r = mutableRow(h);
        r.leftArrow = r.rightArrow = false;
        if (h > n)
            continue;
        if (run) {
            r.run.fill(RunCell {});
            r.panelHeight = RunRowHeight;
            const double gap = static_cast<double>(MainHeight - n * RunRowHeight) / (n + 1);
            // Rows are spread with equal gaps: gap = (MainHeight − n·RunRowHeight)/(n + 1), and
            // row h starts at gap + (gap + RunRowHeight)(h − 1).
            r.panelTop = roundEven(gap + (gap + RunRowHeight) * (h - 1));
            // The run display places cells by field width: a row not yet drawn gets its widths now.
            if (r.fieldWidth == 0)
                computeWidths(h);
        } else {
            r.panelHeight = CompactRowHeight;
            r.panelTop = CompactTops[n - 1][h - 1];
        }
    }
    emit changed();
}

// The first pass draws rows that have a strip and at least one coloured field and clears the rest.
// The second pass runs after visible_ is set, and DrawStripeHead returns early for rows with no
// strip or no fields. Mode 0 is then entered.
void StripeView::ShowStripeHeads()
{
    for (int h = 1; h <= headCount(); ++h) {
        const JobRecipe::Head &head = peers_.job.head(h);
        bool coloured = false;
        for (int f = 1; f <= fieldCount(h); ++f)
            coloured = coloured || peers_.job.field(h, f).colour >= 0;
        if (head.strip != 0 && coloured)
            DrawStripeHead(h);
        else
            ClearStripeHead(h);
    }
    visible_ = true;
    for (int h = 1; h <= headCount(); ++h)
        DrawStripeHead(h);
    SetStripeMode(0);
    emit changed();
}

void StripeView::ClearStripeHead(int head)
{
    if (head < 1 || head > HeadPositions)
        return;
    Row &r = mutableRow(head);
    // usedWidth 0 marks the row empty for painting, for arrows and for placing the cell buttons.
    r.usedWidth = 0;
    r.cells.clear();
    r.leftArrow = r.rightArrow = false;
    emit changed();
}

// Cells are counted only over coloured fields and placed from the right edge W. The i-th cell
// spans W − round(i·w) to W − round((i − 1)·w). For example, with W = 1000 and w = 62.5, cell 1
// spans 938 to 1000 (62.5 rounds to 62) and cell 2 spans 875 to 938.
void StripeView::DrawStripeHead(int head)
{
    if (!validHead(head))
        return;
    const int n = fieldCount(head);
    if (peers_.job.head(head).strip == 0 || n == 0)
        return;
    Row &r = mutableRow(head);
    int coloured = 0;
    for (int f = 1; f <= n; ++f)
        coloured += peers_.job.field(head, f).colour >= 0 ? 1 : 0;
    computeWidths(head);
    // Every used row right-aligned again: this also resets the scroll position of the others.
    for (int h = 1; h <= headCount(); ++h)
        mutableRow(h).imageLeft = PanelWidth - imageWidth_;
    for (int h = 1; h <= headCount(); ++h)
        UpdateScrollArrows(h);

    const int W = imageWidth_;
    const double w = r.fieldWidth;
    r.cells.clear();
    int i = 0;
    for (int f = 1; f <= n; ++f) {
        const int32_t colour = peers_.job.field(head, f).colour;
        if (colour < 0)
            continue; // fields without a reference colour take no place: the cells are packed
        ++i;
        Cell c;
        c.field = f;
        // When all PatchSlots fields are coloured, the last cell stretches to W − usedWidth so
        // rounding leaves no gap at the row's end.
        c.left = i == coloured && i == PatchSlots ? W - r.usedWidth : W - roundEven(i * w);
        c.right = W - roundEven((i - 1) * w);
        c.colour = ColourPanels::fromColourValue(colour);
        c.hatched = halftone(head, f);
        r.cells.push_back(c);
    }
    emit changed();
}

// Returns 0 where no field lies. In the compact display the cells are packed, so the cells are
// searched. In the run display the field widths are counted from the right: with imageWidth 1000
// and fieldWidth 50, x = 920 gives 80 / 50 = 1.6, so field 2. The run result can exceed the field
// count, and callers check it.
int StripeView::FieldAtX(int head, int x) const
{
    if (head < 1 || head > HeadPositions)
        return 0;
    const Row &r = row(head);
    if (r.fieldWidth <= 0)
        return 0;
    if (!runDisplay_) {
        for (const Cell &c : r.cells)
            if (x >= c.left && x < c.right)
                return c.field;
        return 0;
    }
    const double cells = (imageWidth_ - x) / r.fieldWidth;
    return cells < 0 ? 0 : static_cast<int>(cells) + 1;
}

// Run-display cells use the same right-based formula as DrawStripeHead, with the last slot
// stretched to usedWidth. For example, with fieldWidth 50, field 3 spans W − 150 to W − 100, from
// y 20 to 67.
QRect StripeView::cellRect(int head, int field) const
{
    if (head < 1 || head > HeadPositions || field < 1 || field > PatchSlots)
        return {};
    const Row &r = row(head);
    if (!runDisplay_) {
        for (const Cell &c : r.cells)
            if (c.field == field)
                return { c.left, 0, c.right - c.left, CompactRowHeight };
        return {};
    }
    if (r.fieldWidth <= 0)
        return {};
    const int W = imageWidth_;
    const int right = W - roundEven((field - 1) * r.fieldWidth);
    const int left = field == PatchSlots && field >= fieldCount(head) ? W - r.usedWidth
                                                                      : W - roundEven(field * r.fieldWidth);
    return { left, CellTop, right - left, CellBottom - CellTop };
}

void StripeView::UpdateScrollArrows(int head)
{
    if (head < 1 || head > HeadPositions)
        return;
    Row &r = mutableRow(head);
    if (r.usedWidth == 0)
        return;
    // Left arrow: the row's far end (imageLeft + imageWidth − usedWidth) lies left of the panel.
    // Right arrow: the image's right edge lies beyond the panel's.
    r.leftArrow = r.imageLeft + imageWidth_ - r.usedWidth < 0;
    r.rightArrow = r.imageLeft + imageWidth_ > PanelWidth;
    bool any = false;
    for (int h = 1; h <= headCount(); ++h)
        any = any || row(h).leftArrow || row(h).rightArrow;
    // Select or scroll is offered only while some row has an arrow. Once none does,
    // SetStripeMode(0) leaves select and scroll.
    selectOffered_ = any;
    if (!any)
        SetStripeMode(0);
    emit changed();
}

void StripeView::SetStripeMode(int mode)
{
    // A pending drag assignment is given up whenever the mode changes.
    if (peers_.panels.hasPendingAssignment()) {
        peers_.panels.cancelPendingAssignment();
        cursor_ = Cursor::Normal;
    }
    // Pressing the current mode's button again turns it off. The request becomes Scroll, which
    // lands in the last branch below. Edit needs a field editor; without one the request also ends
    // there.
    if (mode == static_cast<int>(mode_))
        mode = static_cast<int>(Mode::Scroll);
    selectOn_ = editOn_ = false;
    if (mode == static_cast<int>(Mode::Select)) {
        mode_ = Mode::Select;
        selectOn_ = true;
    } else if (mode == static_cast<int>(Mode::Edit) && fieldSettings_) {
        mode_ = Mode::Edit;
        editOn_ = true;
    } else {
        // Scrolling when some row is wider than its panel; otherwise selecting, with both buttons off.
        mode_ = selectOffered_ ? Mode::Scroll : Mode::Select;
    }
    emit changed();
}

void StripeView::prepareRun()
{
    // Hides the view, clears every alarm and switches to the run display. densityDisplay_ is set
    // false so that the click flips it to true, leaving densities shown with the button captioned
    // "%".
    hideView();
    for (Row &r : rows_) {
        r.alarmField.fill(false);
        r.alarm = false;
    }
    alarm_ = false;
    SetStripeDisplay(true);
    densityDisplay_ = false;
    btnDensityClick();
}

void StripeView::hideView()
{
    visible_ = false;
    shown_ = false;
    infoHead_ = infoField_ = 0;
    // A Drag cursor stays while an assignment is still pending.
    if (!peers_.panels.hasPendingAssignment())
        cursor_ = Cursor::Normal;
    emit changed();
}

void StripeView::btnStripeClick()
{
    if (shown_) {
        shown_ = false;
        visible_ = false;
    } else {
        shown_ = true;
        visible_ = true;
        // Showing the view re-checks the arrows first, because SetStripeMode(0) depends on whether
        // select is offered.
        for (int h = 1; h <= headCount(); ++h)
            UpdateScrollArrows(h);
        SetStripeMode(0);
    }
    emit changed();
}

void StripeView::btnDensityClick()
{
    // The caption names the other display: message 171 while tone values are shown, "%" while
    // densities are. The flag is read by the next DrawStripeField, so existing run texts change
    // only when their cells are drawn again.
    densityCaption_ = densityDisplay_ ? peers_.texts.message(171) : QStringLiteral("%");
    densityDisplay_ = !densityDisplay_;
    emit changed();
}

void StripeView::mouseDown(int head, int x, int cursorX)
{
    if (!validHead(head))
        return;
    const int f = FieldAtX(head, x);
    switch (mode_) {
    case Mode::Edit:
        if (f != 0 && fieldSettings_)
            fieldSettings_->openFieldEditor(head, f);
        break;
    case Mode::Scroll:
        // The anchor records the head, its imageLeft and the global x at the press. mouseMove
        // measures from it.
        anchor_ = { head, row(head).imageLeft, cursorX };
        break;
    case Mode::Select:
        // On a ready console a solid field is dragged to a colour panel, and halftone fields
        // cannot be picked. Otherwise the head's selection is cleared, then the field is selected
        // and its trend chart requested.
        if (ready()) {
            if (f >= 1 && f <= fieldCount(head) && !halftone(head, f)) {
                cursor_ = Cursor::Drag;
                peers_.panels.setPendingAssignment(f, head);
            }
        } else {
            peers_.panels.selectField(head, 0);
            if (f >= 1 && f <= fieldCount(head)) {
                peers_.panels.selectField(head, f);
                emit trendChartRequested(f, head);
            }
        }
        break;
    }
    emit changed();
}

void StripeView::mouseUp()
{
    // The Drag cursor is kept until the colour panels take the pending assignment.
    if (!peers_.panels.hasPendingAssignment() && cursor_ != Cursor::Normal) {
        cursor_ = Cursor::Normal;
        emit changed();
    }
}

void StripeView::mouseMove(int head, int cursorX, bool leftButtonHeld)
{
    (void)head;
    if (mode_ != Mode::Scroll || !leftButtonHeld)
        return;
    // The drag follows the row where it started, not the row under the cursor.
    const int h = anchor_.head;
    if (h < 1 || h > headCount() || row(h).usedWidth <= PanelWidth)
        return;
    cursor_ = Cursor::ResizeHorizontal;
    Row &r = mutableRow(h);
    // The new imageLeft is the anchored one plus the cursor's travel. For example, an anchor at
    // −200 and a move of 50 pixels to the right give −150.
    const int moved = cursorX - anchor_.cursorX + anchor_.left;
    // The drawn part of the row may leave at most one minimum field length free at the panel's
    // left edge, and its right end never comes inside the panel.
    const int drawnLeft = moved + imageWidth_ - r.usedWidth;
    // A refused move re-anchors at the current position, so the row follows again as soon as the
    // cursor turns back.
    if (drawnLeft > minLength_ || moved + imageWidth_ < PanelWidth) {
        anchor_ = { h, r.imageLeft, cursorX };
    } else {
        r.imageLeft = moved;
        UpdateScrollArrows(h);
    }
    emit changed();
}

void StripeView::pickField(int head, int field)
{
    const QRect cell = cellRect(head, field);
    if (cell.isEmpty())
        return;
    const int x = cell.left() + cell.width() / 2;
    // Acts as a press and release at the cell's centre. The cursor x is worked out as the screen
    // position of that point, for scroll mode's anchor.
    mouseDown(head, x, ViewLeft + PanelLeft + row(head).imageLeft + x);
    mouseUp();
}

StripeView::Hover StripeView::hover(int head, int x, bool colourSettingsActive, bool chartShown)
{
    Hover result;
    // No information appears while a row is being dragged.
    if (cursor_ == Cursor::ResizeHorizontal) {
        result.action = FieldInformation::Action::Hide;
        return result;
    }
    if (!validHead(head))
        return result;
    const int f = FieldAtX(head, x);
    if (f == 0)
        return result;
    // f is checked against PatchSlots before the history lookup, because a run-display x can yield
    // a higher field number.
    const bool measured = f <= PatchSlots && !peers_.evaluation.history(f, head).empty();
    // While recording, unmeasured fields show nothing, and so do rows with no strip or an active
    // colour settings window. The result keeps its default action then.
    if ((!measured && peers_.state.recording) || peers_.job.head(head).strip == 0 || colourSettingsActive)
        return result;
    if (f > fieldCount(head)) {
        result.action = FieldInformation::Action::Hide;
        return result;
    }
    infoHead_ = head;
    infoField_ = f;
    result.content = FieldInformation::Describe(peers_.job, head, f);
    if (measured) {
        const DensityHistory &history = peers_.evaluation.history(f, head);
        QString text = QString::number(history.last(), 'f', 2);
        const int solid = peers_.job.field(head, f).solidField;
        // A halftone field with a measured solid field adds its dot area, rounded, in percent.
        if (halftone(head, f) && !peers_.evaluation.history(solid, head).empty())
            text += QStringLiteral(" (%1%)").arg(
                roundEven(DotArea(history.last(), peers_.evaluation.history(solid, head).last(), 0)));
        result.content.density = text;
    }
    const Row &r = row(head);
    const QRect cell = cellRect(head, f);
    const QRect view = viewRect();
    // The window's bottom-left corner goes 2 pixels left of the cell, at the row's panel top, so
    // the window stands above the row.
    result.bottomLeft
        = QPoint(view.left() + PanelLeft + r.imageLeft + cell.left() - 2, view.top() + r.panelTop);
    result.action = chartShown ? FieldInformation::Action::Hide : FieldInformation::Action::Show;
    return result;
}

void StripeView::leaveRows()
{
    infoHead_ = infoField_ = 0;
}

void StripeView::setMark(int head, int field, bool alarm)
{
    Row &r = mutableRow(head);
    r.alarmField[static_cast<size_t>(field - 1)] = alarm;
    // The row's flag and the view-wide flag are both recomputed. changed is emitted only when the
    // view-wide flag flips.
    r.alarm = std::any_of(r.alarmField.begin(), r.alarmField.end(), [](bool a) { return a; });
    bool any = false;
    for (const Row &other : rows_)
        any = any || other.alarm;
    if (any != alarm_) {
        alarm_ = any;
        emit changed();
    }
}

void StripeView::DrawStripeField(int head, int field, int cls, int density, int deviation,
    uint32_t referenceColour, uint32_t displayColour)
{
    if (!validHead(head) || field < 1 || field > PatchSlots)
        return;
    const JobRecipe::Field &recipe = peers_.job.field(head, field);
    RunCell &c = mutableRow(head).run[static_cast<size_t>(field - 1)];
    c.drawn = true;
    c.cls = cls;
    c.reference = colourOf(referenceColour);
    // Only the low 24 bits of the display colour are used.
    c.display = colourOf(displayColour & 0xFFFFFFu);
    c.hatched = halftone(head, field);

    const int r = recipe.reference;
    const int p = recipe.prealarm;
    const int a = recipe.alarm;
    const int D = density;
    const int E = deviation;
    // Densities are in hundredths. The mark is Ok strictly inside reference ± prealarm, an alarm
    // at or beyond reference ± alarm, and a prealarm between; the deviation's sign sets rising or
    // falling. For example, with r = 150, p = 10, a = 20: D = 155 is Ok, D = 162 a prealarm, D =
    // 170 an alarm.
    if (r - p < D && D < r + p)
        c.mark = PanelMark::Ok;
    else if (D >= r + a || D <= r - a)
        c.mark = E >= 0 ? PanelMark::AlarmRising : PanelMark::AlarmFalling;
    else
        c.mark = E >= 0 ? PanelMark::PrealarmRising : PanelMark::PrealarmFalling;
    // The mark is drawn white on dark reference colours (red + green + blue at most 200) and black
    // otherwise.
    c.markColour
        = c.reference.red() + c.reference.green() + c.reference.blue() <= 200 ? Qt::white : Qt::black;

    // A halftone field in tone mode shows tone values once its solid field has been measured.
    const int solid = recipe.solidField;
    const bool toneField = c.hatched && recipe.mode == 1;
    const bool solidMeasured = toneField && !peers_.evaluation.history(solid, head).empty();
    // The deviation is shown in hundredths when deviationInDensity_ is set, otherwise as a whole
    // number.
    const QString deviationText = deviationInDensity_ ? hundredths(E) : QString::number(E);
    if (!toneField) {
        c.density = hundredths(D);
        c.deviation = deviationText;
    } else if (solidMeasured && densityDisplay_) {
        c.density = hundredths(D);
        c.deviation = deviationText;
    } else if (solidMeasured) {
        const double solidDensity = peers_.evaluation.history(solid, head).last();
        // Tone values come from the measured density and the solid field's last measured density.
        // The reference tone comes from both fields' reference densities, and the deviation is
        // their difference in percent.
        const int tone = roundEven(DotArea(D / 100.0, solidDensity, 0));
        const int referenceTone
            = roundEven(DotArea(r / 100.0, peers_.job.field(head, solid).reference / 100.0, 0));
        c.density = QStringLiteral("%1%").arg(tone);
        c.deviation = QStringLiteral("%1%").arg(tone - referenceTone);
    } else {
        // A tone field whose solid field is not yet measured shows no texts.
        c.density.clear();
        c.deviation.clear();
    }
    // Class 3 gives an amber deviation box and class 4 a red one. Only class 4 counts as an alarm
    // for the row.
    c.deviationColour = cls == 3 ? ConsoleColours::Amber
        : cls == 4               ? ConsoleColours::Red
                                 : ConsoleColours::Silver;
    setMark(head, field, cls == 4);
    emit cellChanged(head, field);
}

QString StripeView::stripeCaption() const
{
    // The message number depends on whether the view is shown through the Stripe button.
    return peers_.texts.message(shown_ ? 96 : 92);
}

QString StripeView::stripeHint() const
{
    return peers_.texts.message(shown_ ? 97 : 93);
}

} // namespace tintor
