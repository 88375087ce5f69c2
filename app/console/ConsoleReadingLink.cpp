/*
 * Carries the evaluation's and the alarms' panel updates into the console cycle's colour panels,
 * and answers their run-state questions from the cycle's ConsoleRunState and ConsoleDisplay. Until
 * attach() sets a cycle, each call that needs one does nothing or answers false. Each panel setter
 * writes one slot of cycle_->panels() and calls redrawSoon, so that many changes in one event-loop
 * turn end in a single notifyChanged. Heads run 1 to HeadPositions and map to array index head-1.
 */
#include "ConsoleReadingLink.h"

#include "ConsoleCycle.h"
#include "HeadClock.h"
#include "MeasurementModel.h"

#include <QTimer>
#include <utility>

namespace tintor
{

ConsoleReadingLink::ConsoleReadingLink(MeasurementModel &model, HeadClock &clock, QObject *parent)
    : QObject(parent)
    , model_(model)
    , clock_(clock)
{
}

// Any value outside the listed marks falls through the switch to the empty text, the same as None,
// which leaves the button blank.
QString ConsoleReadingLink::markText(PanelMark mark)
{
    switch (mark) {
    case PanelMark::None:
        return {};
    case PanelMark::Ok:
        return QStringLiteral("OK");
    case PanelMark::AlarmRising:
        return QString(QChar(0x2B06)); // heavy arrow up
    case PanelMark::AlarmFalling:
        return QString(QChar(0x2B07)); // heavy arrow down
    case PanelMark::PrealarmRising:
        return QString(QChar(0x21E7)); // white arrow up
    case PanelMark::PrealarmFalling:
        return QString(QChar(0x21E9)); // white arrow down
    }
    return {};
}

// Units and heads count from 1, so 0 or a negative number is refused.
bool ConsoleReadingLink::validSlot(int unit, int head) const
{
    return cycle_ && unit >= 1 && unit <= ColourPanels::Units && head >= 1 && head <= HeadPositions;
}

void ConsoleReadingLink::redrawSoon()
{
    // Only the first change after a redraw schedules one; later changes in the same turn find the
    // flag set and share that single timer.
    if (redrawPending_)
        return;
    redrawPending_ = true;
    // A zero-delay single shot runs once the event loop has handled the events already queued. The
    // functor is bound to this object as its context, and cycle_ is checked again because the
    // callback runs later.
    QTimer::singleShot(0, this, [this] {
        redrawPending_ = false;
        if (cycle_)
            cycle_->notifyChanged();
    });
}

void ConsoleReadingLink::setPanelColour(int unit, int head, uint32_t colour)
{
    if (!validSlot(unit, head))
        return;
    // Red in the low byte.
    const QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    // The QColor above takes bits 0-7 as red, 8-15 as green and 16-23 as blue, and it ignores the
    // top byte; e.g. 0x00FF00 gives green 255 with red and blue 0.
    PanelSlot &slot = cycle_->panels().slot(unit, head);
    slot.buttonColour = c;
    // Dark buttons, with HSL lightness below 128, get white text and light ones get black; e.g.
    // black 0x000000 has lightness 0 and gets white, while white 0xFFFFFF has 255 and gets black.
    slot.buttonFontColour = c.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    redrawSoon();
}

void ConsoleReadingLink::setPanelMark(int unit, int head, PanelMark mark)
{
    if (!validSlot(unit, head))
        return;
    cycle_->panels().slot(unit, head).buttonText = markText(mark);
    redrawSoon();
}

void ConsoleReadingLink::setPanelDeviationTone(int unit, int head, DeviationTone tone)
{
    if (!validSlot(unit, head))
        return;
    // Any tone other than Amber or Red, DeviationTone::Silver included, gives silver.
    QColor colour = ConsoleColours::Silver;
    if (tone == DeviationTone::Amber)
        colour = ConsoleColours::Amber;
    else if (tone == DeviationTone::Red)
        colour = ConsoleColours::Red;
    cycle_->panels().slot(unit, head).deviationColour = colour;
    redrawSoon();
}

void ConsoleReadingLink::setPanelDeviation(int unit, int head, const QString &text)
{
    if (!validSlot(unit, head))
        return;
    cycle_->panels().slot(unit, head).deviationText = text;
    redrawSoon();
}

void ConsoleReadingLink::setPanelReference(int unit, int head, int reference)
{
    // While display().referenceEdits is set, the slot's edit text stays as it is and is not
    // replaced by the reference.
    if (!validSlot(unit, head) || cycle_->display().referenceEdits)
        return;
    cycle_->panels().slot(unit, head).editText = QString::number(reference);
    redrawSoon();
}

bool ConsoleReadingLink::recording() const
{
    if (!cycle_)
        return false;
    return cycle_->state().recording;
}

bool ConsoleReadingLink::simulationActive() const
{
    if (!cycle_)
        return false;
    return cycle_->state().simulation;
}

bool ConsoleReadingLink::jobLoaded() const
{
    if (!cycle_)
        return false;
    return cycle_->state().jobLoaded();
}

bool ConsoleReadingLink::headLost(int head) const
{
    // Only the value 1 counts as lost. A head outside 1..HeadPositions is never lost.
    return cycle_ && head >= 1 && head <= HeadPositions && cycle_->state().headLost[size_t(head - 1)] == 1;
}

void ConsoleReadingLink::recoverLostHead(int head)
{
    if (!cycle_ || head < 1 || head > HeadPositions)
        return;
    const auto h = size_t(head - 1);
    // In simulation the present image is not switched on; only the lost mark and image are
    // cleared.
    if (!cycle_->state().simulation)
        cycle_->display().headPresentShown[h] = true;
    cycle_->display().headLostShown[h] = false;
    cycle_->state().headLost[h] = 0;
    // The head answers again: with no enabled head lost the head assignment may look again.
    if (!anyEnabledHeadLost())
        cycle_->state().headError = false;
    redrawSoon();
}

bool ConsoleReadingLink::anyEnabledHeadLost() const
{
    if (!cycle_)
        return false;
    const ConsoleRunState &state = cycle_->state();
    // Only the first headCount positions count, capped at HeadPositions. A disabled head never
    // counts, so a silent disabled head cannot keep headError set in recoverLostHead.
    for (int h = 0; h < state.headCount && h < HeadPositions; ++h)
        if (state.headLost[size_t(h)] == 1 && !state.headDisabled[size_t(h)])
            return true;
    return false;
}

void ConsoleReadingLink::hideLostHeadImages()
{
    if (!cycle_)
        return;
    // Every position is cleared, not only the first headCount, so marks left from a larger head
    // count go too.
    for (size_t h = 0; h < size_t(HeadPositions); ++h) {
        cycle_->display().headLostShown[h] = false;
        cycle_->state().headLost[h] = 0;
    }
    redrawSoon();
}

bool ConsoleReadingLink::takeAutoStopLogged()
{
    if (!cycle_)
        return false;
    // std::exchange returns the flag and resets it, so each time autoStopLogged is set it is
    // reported true once.
    return std::exchange(cycle_->state().autoStopLogged, false);
}

void ConsoleReadingLink::headDataArrived(int head)
{
    // Needs no attached cycle, since only the model's head gets the clock's tick of its last data.
    // Heads outside the range are ignored.
    if (head >= 1 && head <= HeadPositions)
        model_.heads[size_t(head - 1)].lastDataTick = clock_.tick();
}

} // namespace tintor
