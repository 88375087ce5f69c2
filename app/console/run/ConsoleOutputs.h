#pragma once

#include "PatchReading.h"

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

// The narrow interfaces through which the console reaches the subsystems around it. Each is passed
// to the console as a pointer; a null pointer means the subsystem is not present, and the console
// then does without it (it never pretends the work was done).

// The measurement evaluation: receives every production reading while the console records.
class ReadingSink
{
public:
    virtual ~ReadingSink() = default;
    virtual void AddReading(const PatchReading &reading) = 0;
};

// What the evaluation knows about a field of a head, for the reference set-up of the colour panels.
class FieldMeasurements
{
public:
    virtual ~FieldMeasurements() = default;
    virtual bool hasMeasuredValues(int field, int head) const = 0;
    // Last measured density (not x 100).
    virtual double lastDensity(int field, int head) const = 0;
    // The field's current spectrum: points (wavelength nm, spectral density); count 0 when none.
    virtual int currentSpectrum(int field, int head, std::array<int, SpectralPoints> &wavelength,
        std::array<double, SpectralPoints> &density) const = 0;
};

// The alarm list and the status light of the console.
class ConsoleAlarms
{
public:
    virtual ~ConsoleAlarms() = default;
    // A head stopped delivering: the alarm list gets its lost-head alarm (head 1 to 4).
    virtual void setLostHead(int head) = 0;
    // The heads deliver again: the lost-head alarm leaves the list.
    virtual void clearLostHead() = 0;
    virtual void clearPanelAlarms(int unit, int head) = 0;
    virtual void clearErrorEntries() = 0; // the active flag of all 200 entries
    virtual void resetAlarmList() = 0; // scroll position and status level
    virtual void refreshStatusLight() = 0;
    // The update tick: the alarm list keeps an empty row at its end for the next alarm, and the
    // lamp's buzzer pulse ends on time.
    virtual void keepEmptyLastRow() = 0;
    // While an alarm or a warning stands: its light again on the lamp, true; false otherwise.
    virtual bool showStandingLevelOnLamp() = 0;
};

// The press interface: the pipe to the OPC server and the send list (keep-alive and clearing).
class PressKeepAlive
{
public:
    virtual ~PressKeepAlive() = default;
    virtual uint32_t lastPipeCallTick() const = 0;
    virtual void setLastPipeCallTick(uint32_t tick) = 0;
    virtual void SendRefresh() = 0;
    virtual void SendClear() = 0;
    virtual void clearSendList() = 0;
    virtual int sendTime() const = 0; // ms, 0 = no periodic sending
    virtual bool sendTimerActive() const = 0;
    virtual void startSendTimer(int interval) = 0;
    virtual void stopSendTimer() = 0;
    virtual void reopenSerialPort() = 0;
};

// The signal lamp through the lamp driver.
class ConsoleLamp
{
public:
    virtual ~ConsoleLamp() = default;
    virtual bool present() const = 0;
    virtual void SetIOStatus(int channel, int state) = 0;
};

// The recipe editor, opened modally to choose a job.
class RecipeEditorOpener
{
public:
    virtual ~RecipeEditorOpener() = default;
    // fromBack: opened by "Back" in the ready state. Returns when the editor is closed; the editor
    // loads an accepted job into the console (ConsoleCycle::acceptJob) itself.
    virtual void openRecipeEditor(bool fromBack) = 0;
};

// The configuration screen, as the console needs it.
class ConfigurationOpener
{
public:
    virtual ~ConfigurationOpener() = default;
    virtual bool isOpen() const = 0;
    virtual void refreshHeadList() = 0;
    // Opened on "Customer", service page "Meas. Head Location", head-assignment flag set, modally.
    virtual void openForHeadAssignment() = 0;
    // The logo: login, then the configuration screen modally.
    virtual void openAfterLogin() = 0;
};

// The log screen's rows.
class ConsoleEventLog
{
public:
    virtual ~ConsoleEventLog() = default;
    virtual void addEvent(const QString &text) = 0; // event row: number, date, time, text
    virtual void addSettingsLine(const QString &text) = 0; // settings row: number, date, time, text
    virtual void clearRunGrids() = 0;
    virtual void resetStatistics() = 0;
    virtual void endOfJobReport(bool show) = 0;
};

// Questions and notices to the operator.
class ConsoleDialogs
{
public:
    virtual ~ConsoleDialogs() = default;
    virtual bool confirm(int message) = 0; // language message; true on "Yes"
    virtual void inform(int message) = 0;
    virtual void showWait(int message) = 0; // information box, wait style
    virtual void closeWait() = 0;
};

} // namespace tintor

namespace tintor
{

// The measurement table of the running job (recording, Part of the engine).
class RunRecording
{
public:
    virtual ~RunRecording() = default;
    // Opens the job's table in the measurements folder; false when it cannot be opened.
    virtual bool openTable(const QString &jobCode) = 0;
    virtual void stopRecording() = 0;
};

// The job's row in the Job table.
class JobRows
{
public:
    virtual ~JobRows() = default;
    virtual bool createJobRow() = 0;
    virtual bool endJob() = 0;
};

} // namespace tintor
