/*
 * Keeps the error-table entries, with their text, priority and active flag, together with each
 * colour panel's alarm state, the alarm list, the status text and the lamp. SetErr and ClearErr
 * record or clear an entry, panel entries through the slots and RecomputePanelClasses. Both end in
 * UpdateStatusLevel, which picks the most urgent active entry and switches the status, lamp and
 * buzzer only when that level changes. AddAlarmRow fills one list row and, while recording, a log
 * row. applyPanelClass turns an evaluated field class into marks and these calls.
 */
#include "AlarmRegistry.h"

#include "AlarmLampSwitch.h"
#include "LanguageTexts.h"
#include "LogScreenRows.h"
#include "ReadingClock.h"
#include "ReadingRunState.h"

#include <QDateTime>

namespace tintor
{

namespace
{
constexpr int LampDevice = 1;
constexpr int BuzzerPosition = 4;
constexpr int LampOk = 0x01;
constexpr int LampPrealarm = 0x02;
constexpr int LampAlarm = 0x04;
} // namespace

const QColor AlarmRegistry::Red { 255, 0, 0 };
const QColor AlarmRegistry::Amber { 255, 168, 21 };
const QColor AlarmRegistry::Green { 0, 255, 0 };
const QColor AlarmRegistry::Silver { 192, 192, 192 };
const QColor AlarmRegistry::Gray { 128, 128, 128 };
const QColor AlarmRegistry::White { 255, 255, 255 };

// Severities are compared after trimming and case-sensitively. Anything but Alarm or Warning gets
// priority 3, which UpdateStatusLevel never picks.
int ErrorPriority(const QString &severity)
{
    const QString s = severity.trimmed();
    if (s == QLatin1String("Alarm"))
        return 1;
    if (s == QLatin1String("Warning"))
        return 2;
    return 3;
}

AlarmRegistry::AlarmRegistry(const ReadingClock &clock, ReadingRunState &runState, AlarmLampSwitch &lamp,
    LogScreenRows *log, PanelReadingView &panels, const LanguageTexts &texts, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , runState_(runState)
    , lamp_(lamp)
    , log_(log)
    , panels_(panels)
    , texts_(texts)
    , statusText_(QStringLiteral("OK"))
    , statusColour_(Gray)
{
    // Single shot: the buzzer pulse is one timeout, and serviceTimers either ends it or restarts
    // the timer for the rest.
    timerAlarm_.setSingleShot(true);
    connect(&timerAlarm_, &QTimer::timeout, this, &AlarmRegistry::serviceTimers);
    // Titles are set now and again each time a language is applied.
    setListTitles();
    connect(&texts_, &LanguageTexts::languageApplied, this, &AlarmRegistry::setListTitles);
}

void AlarmRegistry::setListTitles()
{
    QStringList titles;
    for (int c = 0; c < AlarmListModel::Columns; ++c)
        titles << message(ListTitleMessage + c);
    list_.setTitles(titles);
}

bool AlarmRegistry::showStandingLevelOnLamp()
{
    // Returns false unless an alarm or warning level stands. It returns true even when no lamp or
    // a switched-off lamp means nothing is switched.
    if (level_ != LevelAlarm && level_ != LevelWarning)
        return false;
    if (lamp_.lampAvailable() && settings_.lampOn) {
        if (level_ == LevelAlarm) {
            lamp_.SetIOStatus(LampDevice, LampAlarm);
        } else {
            lamp_.SetIOStatus(LampDevice, 0);
            lamp_.SetIOStatus(LampDevice, LampPrealarm);
        }
    }
    return true;
}

QString AlarmRegistry::message(int nr) const
{
    return texts_.message(nr);
}

void AlarmRegistry::loadEntries(const QList<ErrorTableRow> &rows)
{
    // At most MaxEntries rows are taken. Entries count from 1, so row k-1 fills entry k, and
    // entries past the table are emptied with priority 0.
    entryCount_ = std::min<int>(static_cast<int>(rows.size()), MaxEntries);
    for (int k = 1; k <= MaxEntries; ++k) {
        TMFError &e = entries_[static_cast<size_t>(k)];
        if (k <= entryCount_) {
            e.text = rows[k - 1].comment;
            e.priority = ErrorPriority(rows[k - 1].severity);
        } else {
            e.text.clear();
            e.priority = 0;
        }
    }
}

const TMFError &AlarmRegistry::entry(int a) const
{
    // Out-of-range numbers read a blank entry instead of indexing past the array.
    if (a < 1 || a > MaxEntries)
        return unused_;
    return entries_[static_cast<size_t>(a)];
}

TMFError &AlarmRegistry::entry(int a)
{
    if (a < 1 || a > MaxEntries) {
        // The spare is reset before each out-of-range use, so anything written to it is thrown
        // away.
        unused_ = TMFError {};
        return unused_;
    }
    return entries_[static_cast<size_t>(a)];
}

bool AlarmRegistry::panelIndex(int unit, int head) const
{
    return unit >= 1 && unit <= Units && head >= 1 && head <= Heads;
}

const AlarmRegistry::PanelSlot &AlarmRegistry::panel(int unit, int head) const
{
    static const PanelSlot none {};
    if (!panelIndex(unit, head))
        return none;
    // Slots are stored head by head: unit u of head h is at (h-1)*Units + u-1, so unit 1 of head 2
    // is at index Units.
    return slots_[static_cast<size_t>((head - 1) * Units + unit - 1)];
}

AlarmRegistry::PanelSlot &AlarmRegistry::panel(int unit, int head)
{
    if (!panelIndex(unit, head)) {
        spare_ = PanelSlot {};
        return spare_;
    }
    return slots_[static_cast<size_t>((head - 1) * Units + unit - 1)];
}

void AlarmRegistry::setStatus(const QString &text, const QColor &colour)
{
    // Emits only on a real change.
    if (text == statusText_ && colour == statusColour_)
        return;
    statusText_ = text;
    statusColour_ = colour;
    emit statusChanged(statusText_, statusColour_);
}

void AlarmRegistry::SetErr(int a, int unit, int head)
{
    if (a < 1 || a > MaxEntries)
        return;
    if (a == LostHead && runState_.simulationActive())
        return;
    // A head below 1 marks a system entry: it always gets a list row, the red status with message
    // 6, and its active flag set directly. Panel entries go through the slot and
    // RecomputePanelClasses instead.
    if (head < 1) {
        AddAlarmRow(a, unit, head);
        setStatus(message(6), Red);
        entries_[static_cast<size_t>(a)].active = true;
    } else {
        if (!panelIndex(unit, head))
            return;
        PanelSlot &slot = panel(unit, head);
        // Pre-alarm and alarm share panelState, so an alarm replaces a pre-alarm on the same
        // panel. Any other entry goes to secondState.
        uint8_t &stored = (a == PanelPrealarm || a == PanelAlarm) ? slot.panelState : slot.secondState;
        // A row is listed only when the panel's stored state changes, so repeated readings in one
        // class add no rows. Priority-2 entries are listed only with showPrealarm on.
        if (stored != a) {
            if (settings_.showPrealarm || entries_[static_cast<size_t>(a)].priority != 2)
                AddAlarmRow(a, unit, head);
            stored = static_cast<uint8_t>(a);
        }
        RecomputePanelClasses();
    }
    lastEntry_ = a;
    UpdateStatusLevel();
}

void AlarmRegistry::ClearErr(int a, int unit, int head)
{
    if (head < 1) {
        if (a >= 1 && a <= MaxEntries)
            entries_[static_cast<size_t>(a)].active = false;
        // Clearing LostHead also hides every lost-head image.
        if (a == LostHead)
            runState_.hideLostHeadImages();
    } else if (panelIndex(unit, head)) {
        PanelSlot &slot = panel(unit, head);
        // Clearing either PanelPrealarm or PanelAlarm zeroes panelState, whichever of the two it
        // holds.
        if (a == PanelPrealarm || a == PanelAlarm)
            slot.panelState = 0;
        else if (a == PanelSecond)
            slot.secondState = 0;
        RecomputePanelClasses();
    }
    UpdateStatusLevel();
}

void AlarmRegistry::RecomputePanelClasses()
{
    // The counts are clamped to the slot array's dimensions, so only existing slots are visited.
    const int units = std::clamp(settings_.colourUnits, 0, Units);
    const int heads = std::clamp(settings_.headCount, 0, Heads);
    // Each of the three panel entries is active exactly when some configured slot holds it in
    // either state.
    for (int a : { PanelPrealarm, PanelAlarm, PanelSecond }) {
        bool found = false;
        for (int h = 1; h <= heads && !found; ++h)
            for (int u = 1; u <= units && !found; ++u) {
                const PanelSlot &slot = panel(u, h);
                found = slot.panelState == a || slot.secondState == a;
            }
        entries_[static_cast<size_t>(a)].active = found;
    }
}

void AlarmRegistry::UpdateStatusLevel()
{
    // Message 6 turns into message 7, with the colour kept, once neither SystemAlarm nor LostHead
    // is active. This runs even when the level stays the same.
    if (statusText_ == message(6) && !entries_[SystemAlarm].active && !entries_[LostHead].active)
        setStatus(message(7), statusColour_);

    int level = LevelNormal;
    int deciding = 0;
    // The level goes to the lowest priority among active entries of priority 1 or 2, and the first
    // such entry decides; e.g. active entries 5 with priority 2 and 9 with priority 1 give level 1
    // with entry 9 deciding.
    for (int k = 1; k <= entryCount_; ++k) {
        const TMFError &e = entries_[static_cast<size_t>(k)];
        if (e.active && (e.priority == 1 || e.priority == 2) && e.priority < level) {
            level = e.priority;
            deciding = k;
        }
    }
    // Message 6 goes with no deciding entry or a system or lost-head one, and message 7 with any
    // other. Only the alarm level uses this text.
    const QString text
        = (deciding == 0 || deciding == SystemAlarm || deciding == LostHead) ? message(6) : message(7);
    // Everything below runs only on a change of level, so the lamp and buzzer switch on
    // transitions alone.
    if (level == level_)
        return;

    const bool lamp = lamp_.lampAvailable() && settings_.lampOn;
    if (level == LevelAlarm) {
        setStatus(text, Red);
        if (lamp) {
            lamp_.SetIOStatus(LampDevice, LampAlarm);
            // A new buzzer pulse starts only when none is running. The timer starts even with
            // lampSound off.
            if (!timerAlarmActive_) {
                if (settings_.lampSound)
                    lamp_.SetSingleIO(LampDevice, BuzzerPosition, 1);
                startTimerAlarm();
            }
        }
    } else if (level == LevelWarning) {
        // A warning shows the text OK on amber, not the entry text.
        setStatus(QStringLiteral("OK"), Amber);
        if (lamp) {
            lamp_.SetIOStatus(LampDevice, 0);
            lamp_.SetIOStatus(LampDevice, LampPrealarm);
        }
    } else {
        // With no level the light is green when a job is loaded and gray without one, and the list
        // is scrolled to its last row.
        if (runState_.jobLoaded()) {
            setStatus(QStringLiteral("OK"), Green);
            if (lamp) {
                lamp_.SetIOStatus(LampDevice, 0);
                lamp_.SetIOStatus(LampDevice, LampOk);
            }
        } else {
            setStatus(QStringLiteral("OK"), Gray);
        }
        list_.setTopRow(list_.lastRow());
        list_.saveScrollRow(list_.lastRow());
        lastEntry_ = 0;
    }
    level_ = level;
}

void AlarmRegistry::AddAlarmRow(int a, int unit, int head)
{
    // Trimming comes first, so n and its number belong to the row that gets filled. That row is
    // the current trailing empty one; e.g. with row 5 empty, row 5 gets the entry, number 5 plus
    // the rows dropped so far, and addRow makes row 6 the new empty row.
    list_.keepWithinLimit();
    const int n = list_.lastRow();
    const int number = list_.rowNumber(n);
    const bool lastWasTop = list_.topRow() == n;
    list_.addRow();
    // A saved scroll row becomes the top row again before the scrolling rules below.
    if (const auto saved = list_.scrollRow())
        list_.setTopRow(*saved);

    const qint64 now = clock_.msecsSinceEpoch();
    const QString text = entry(a).text;
    list_.setRow(n,
        { QString::number(number), QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("hh:mm:ss")),
            QString::number(a), text });

    // The entry text becomes the red status line only while head 1 is lost.
    if (runState_.headLost(1)) {
        statusLineText_ = text;
        statusLineColour_ = Red;
        emit statusLineChanged(statusLineText_, statusLineColour_);
    }

    if (runState_.recording()) {
        // While recording, a panel entry is logged the first time, then only once more than
        // errRepSeconds*1000 ticks have passed since that slot's last logged row; a negative
        // setting counts as 0. Entries without a valid panel are always logged.
        bool write = true;
        if (unit >= 1 && panelIndex(unit, head)) {
            PanelSlot &slot = panel(unit, head);
            const uint32_t tick = clock_.tick();
            const qint64 limit = static_cast<qint64>(std::max(settings_.errRepSeconds, 0)) * 1000;
            write = !slot.reported
                || static_cast<qint64>(ReadingClock::elapsed(slot.lastReportTick, tick)) > limit;
            if (write) {
                slot.reported = true;
                slot.lastReportTick = tick;
            }
        }
        if (write && log_)
            log_->addAlarmRow(number, now, a, text);
    }

    // rows counts the header and the new empty row, so rows-2 is the filled row n. If the top was
    // n, it stays there. Otherwise, with e.g. 20 grid rows and the top at 5, it moves to 13,
    // showing rows 13 to 19.
    const int rows = list_.gridRowCount();
    if (lastWasTop) {
        list_.setTopRow(rows - 2);
        list_.saveScrollRow(list_.topRow());
    } else if (rows > AlarmListModel::VisibleRows && list_.topRow() < rows - 6) {
        list_.setTopRow(rows - AlarmListModel::VisibleRows);
        list_.saveScrollRow(list_.topRow());
    }

    // Priority 1 rows are red and priority 2 white; the others keep the colour they had.
    const int priority = entry(a).priority;
    if (priority == 1)
        list_.setRowColour(n, Red);
    else if (priority == 2)
        list_.setRowColour(n, White);
}

void AlarmRegistry::startTimerAlarm()
{
    timerAlarmActive_ = true;
    // The start tick lets serviceTimers measure the pulse by the clock as well as by the QTimer.
    timerAlarmStart_ = clock_.tick();
    timerAlarm_.start(TimerAlarmMs);
}

void AlarmRegistry::TimerAlarmTimer()
{
    timerAlarm_.stop();
    timerAlarmActive_ = false;
    if (lamp_.lampAvailable())
        lamp_.SetSingleIO(LampDevice, BuzzerPosition, 0);
}

void AlarmRegistry::serviceTimers()
{
    if (!timerAlarmActive_)
        return;
    // At TimerAlarmMs or more the pulse ends. Otherwise a stopped timer is restarted for
    // TimerAlarmMs minus the time already passed.
    const uint32_t passed = ReadingClock::elapsed(timerAlarmStart_, clock_.tick());
    if (passed >= static_cast<uint32_t>(TimerAlarmMs))
        TimerAlarmTimer();
    else if (!timerAlarm_.isActive())
        timerAlarm_.start(static_cast<int>(TimerAlarmMs - passed));
}

void AlarmRegistry::raiseLostHead(int head)
{
    // The table text is replaced by one built from messages 95 and 1 and the head number, and then
    // raised as a system entry.
    entries_[LostHead].text = message(95) + message(1) + QLatin1Char(' ') + QString::number(head);
    SetErr(LostHead, 0, 0);
}

QString AlarmRegistry::panelEntryText(int unit, int head, int deviation) const
{
    // Positive deviations get an explicit '+', while zero and negatives get none; e.g. 3 gives
    // "+3", -2 gives "-2" and 0 gives "0".
    const QString signedDeviation
        = deviation > 0 ? QLatin1Char('+') + QString::number(deviation) : QString::number(deviation);
    return message(2) + QLatin1Char(' ') + QString::number(unit) + QLatin1Char(' ') + message(3)
        + QLatin1Char(' ') + QString::number(head) + QLatin1Char(' ') + message(4) + QLatin1Char(' ')
        + signedDeviation;
}

void AlarmRegistry::applyPanelClass(int unit, int head, FieldClass cls, int deviation)
{
    if (!panelIndex(unit, head))
        return;
    PanelSlot &slot = panel(unit, head);
    if (cls == FieldClass::InTolerance) {
        // The in-tolerance class clears whatever panelState holds. The OK mark and silver tone are
        // sent only if a glyph was shown.
        ClearErr(slot.panelState, unit, head);
        if (slot.glyphState != 0) {
            slot.mark = PanelMark::Ok;
            panels_.setPanelMark(unit, head, PanelMark::Ok);
            panels_.setPanelDeviationTone(unit, head, DeviationTone::Silver);
            slot.glyphState = 0;
        }
        return;
    }

    const bool alarm = cls == FieldClass::Alarm;
    const int a = alarm ? PanelAlarm : PanelPrealarm;
    // The entry text is rewritten with this panel and its deviation before SetErr lists it. With
    // showPrealarm on, pre-alarms get priority 2 and so can set the warning level.
    entries_[static_cast<size_t>(a)].text = panelEntryText(unit, head, deviation);
    if (!alarm && settings_.showPrealarm)
        entries_[PanelPrealarm].priority = 2;
    SetErr(a, unit, head);

    // Zero counts as rising; glyph 1 is rising and 2 falling. The tone is sent each time, and the
    // mark only when glyph or mark differ.
    const bool rising = deviation >= 0;
    const uint8_t wantedGlyph = rising ? 1 : 2;
    const PanelMark wanted = alarm ? (rising ? PanelMark::AlarmRising : PanelMark::AlarmFalling)
                                   : (rising ? PanelMark::PrealarmRising : PanelMark::PrealarmFalling);
    panels_.setPanelDeviationTone(unit, head, alarm ? DeviationTone::Red : DeviationTone::Amber);
    if (slot.glyphState != wantedGlyph || slot.mark != wanted) {
        slot.glyphState = wantedGlyph;
        slot.mark = wanted;
        panels_.setPanelMark(unit, head, wanted);
    }
}

void AlarmRegistry::resetConsole()
{
    // All slots and active flags are cleared, configured or not. Entry texts and priorities stay.
    for (PanelSlot &slot : slots_)
        slot = PanelSlot {};
    for (TMFError &e : entries_)
        e.active = false;
    // Gray like the idle console's light (no job, nothing standing).
    setStatus(QStringLiteral("OK"), Gray);
    level_ = LevelReset;
    lastEntry_ = 0;
    runState_.hideLostHeadImages();
}

void AlarmRegistry::prepareRun()
{
    // Recomputing after clearing the slots deactivates the three panel entries. System entries and
    // the level are left as they are.
    for (PanelSlot &slot : slots_)
        slot = PanelSlot {};
    RecomputePanelClasses();
}

} // namespace tintor
