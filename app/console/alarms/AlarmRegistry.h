#pragma once

#include "AlarmListModel.h"
#include "AlarmSettings.h"
#include "ClassifyField.h"
#include "EngineLimits.h"
#include "PanelReadingView.h"
#include "TMFError.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>

namespace tintor
{

class AlarmLampSwitch;
class LanguageTexts;
class LogScreenRows;
class ReadingClock;
class ReadingRunState;

// The console's alarms: the registry of 200 error entries with SetErr and ClearErr, the alarm and
// pre-alarm states of every colour panel with their glyphs, the alarm list, the status light
// `lStatus` and the status line, the signal lamp and the buzzer pulse `TimerAlarm`.
// Runs on the user-interface thread; the screen observes the signals and the list model.
class AlarmRegistry : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxEntries = 200;
    static constexpr int SystemAlarm = 1;
    static constexpr int LostHead = 2;
    static constexpr int PanelPrealarm = 3;
    static constexpr int PanelAlarm = 4;
    static constexpr int PanelSecond = 5;
    static constexpr int Units = ColourUnits;
    static constexpr int Heads = HeadPositions;
    static constexpr int TimerAlarmMs = 1000;
    // The alarm list's column titles are the language messages 30 to 33.
    static constexpr int ListTitleMessage = 30;

    // Console status levels.
    static constexpr int LevelAlarm = 1;
    static constexpr int LevelWarning = 2;
    static constexpr int LevelNormal = 3;
    static constexpr int LevelReset = 0;
    static constexpr int LevelRedraw = 90;

    static const QColor Red;
    static const QColor Amber;
    static const QColor Green;
    static const QColor Silver;
    static const QColor Gray;
    static const QColor White;

    // Per panel slot (unit u, head h).
    struct PanelSlot {
        uint8_t panelState = 0; // 0, 3 pre-alarm or 4 alarm
        uint8_t secondState = 0; // 0 or 5
        uint8_t glyphState = 0; // 0 "OK" or nothing, 1 rising, 2 falling
        PanelMark mark = PanelMark::None; // the colour button's text
        bool reported = false; // a row went to the log screen
        uint32_t lastReportTick = 0;
    };

    // log: the log screen's rows, null while there is no log screen.
    AlarmRegistry(const ReadingClock &clock, ReadingRunState &runState, AlarmLampSwitch &lamp,
        LogScreenRows *log, PanelReadingView &panels, const LanguageTexts &texts, QObject *parent = nullptr);

    void setSettings(const AlarmSettings &settings) { settings_ = settings; }
    const AlarmSettings &settings() const { return settings_; }

    // Entry k takes the k-th row (at most 200); entries without a row get no text and priority 0.
    // The active flags stay.
    void loadEntries(const QList<ErrorTableRow> &rows);
    int entryCount() const { return entryCount_; }
    // Entry 1 .. 200 (anything else gives an empty, unused entry).
    const TMFError &entry(int a) const;
    TMFError &entry(int a);

    void SetErr(int a, int unit, int head);
    void ClearErr(int a, int unit, int head);
    void RecomputePanelClasses();
    void UpdateStatusLevel();
    void AddAlarmRow(int a, int unit, int head);
    void TimerAlarmTimer();
    // Ends the buzzer pulse once TimerAlarm's time has passed on the clock; the internal timer
    // calls it, and so may the console's update tick.
    void serviceTimers();
    bool timerAlarmActive() const { return timerAlarmActive_; }

    // The lost-head error of a head (1 to 4): entry 2 gets its run-time text and is raised.
    void raiseLostHead(int head);

    // Panel actions of an evaluated field that has a panel (unit >= 1): deviation = d - reference.
    void applyPanelClass(int unit, int head, FieldClass cls, int deviation);
    // The run-time text of entries 3 and 4.
    QString panelEntryText(int unit, int head, int deviation) const;

    // While an alarm or a warning stands: its light again on the lamp (the buzzer stays quiet),
    // true. False at the normal level, the lamp untouched.
    bool showStandingLevelOnLamp();

    // The console's ResetConsole: every panel state, glyph and report tick and all 200 active flags
    // cleared, the status light gray with "OK", level 0, the lost-head images hidden.
    void resetConsole();
    // The console's PrepareRun: the alarm and glyph states of every slot cleared.
    void prepareRun();
    // The next UpdateStatusLevel redraws whatever the level.
    void forceStatusRedraw() { level_ = LevelRedraw; }

    const PanelSlot &panel(int unit, int head) const;
    PanelSlot &panel(int unit, int head);
    int level() const { return level_; }
    int lastEntryRaised() const { return lastEntry_; }
    QString statusText() const { return statusText_; }
    QColor statusColour() const { return statusColour_; }
    QString statusLineText() const { return statusLineText_; }
    QColor statusLineColour() const { return statusLineColour_; }
    AlarmListModel &alarmList() { return list_; }
    const AlarmListModel &alarmList() const { return list_; }

signals:
    // lStatus: text and colour.
    void statusChanged(const QString &text, const QColor &colour);
    // StatusMsgPanel: text and colour.
    void statusLineChanged(const QString &text, const QColor &colour);

private:
    void setListTitles();
    bool panelIndex(int unit, int head) const;
    void setStatus(const QString &text, const QColor &colour);
    void startTimerAlarm();
    QString message(int nr) const;

    const ReadingClock &clock_;
    ReadingRunState &runState_;
    AlarmLampSwitch &lamp_;
    LogScreenRows *log_;
    PanelReadingView &panels_;
    const LanguageTexts &texts_;
    AlarmSettings settings_;
    std::array<TMFError, MaxEntries + 1> entries_ {}; // index 0 unused
    int entryCount_ = 0;
    std::array<PanelSlot, Units * Heads> slots_ {};
    int level_ = LevelReset;
    int lastEntry_ = 0;
    QString statusText_;
    QColor statusColour_;
    QString statusLineText_;
    QColor statusLineColour_;
    AlarmListModel list_;
    QTimer timerAlarm_;
    bool timerAlarmActive_ = false;
    uint32_t timerAlarmStart_ = 0;
    TMFError unused_;
    PanelSlot spare_; // what a slot outside the panels reads and writes
};

} // namespace tintor
