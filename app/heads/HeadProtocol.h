#pragma once

#include "EngineLimits.h"
#include "HeadCommands.h"
#include "HeadLineAssembler.h"
#include "LanguageTexts.h"
#include "LineModel.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <string_view>

namespace tintor
{

class HeadLink;
class MeasurementModel;
class MeasurementPipeline;
class ServiceStatusBar;

// The wire protocol of the measuring heads over the head link: the commands, the line assembler
// and the dispatcher that sorts received lines into the service window's panes (reception, one
// pane per head, service and debug), the service log, the silence check of the heads, and the
// processing of measurement frames through the measurement pipeline.
class HeadProtocol : public QObject
{
    Q_OBJECT
public:
    static constexpr int RxLimit = 2100; // the assembler trims at 2000/2005 lines; this is a hard stop
    static constexpr int HeadPaneLimit = 1520;
    static constexpr int HeadPaneTrim = 500;
    static constexpr int ServiceLimit = 2000;
    static constexpr int DebugLimit = 30;
    static constexpr int HeadsCheckInterval = 8000;

    // What the protocol asks of, or tells, the rest of the program. Missing entries are "no"/nothing.
    struct Hooks {
        std::function<bool()> simulationActive; // a recorded table replays through the engine
        std::function<bool()> simulationSaveData; // the simulation window's "Save Data"
        std::function<void()> simulationArm; // open the table, go to its first record, start its timer
        std::function<void()> simulationAllStopped; // no head active any more: stop the simulation timer
        std::function<bool()> webStopped; // the console's stopped-web state: frames are shown only
        std::function<bool()> checkHeads; // setting "Check heads status"
        // A head fell silent (position 0 to 3): warning mark, error text and the console's head error.
        std::function<void(int)> headSilent;
        std::function<void(const QString &)> identifyHead; // a service line beginning "SYS: MKID:"
        std::function<void()> clearIdentification; // connect: identification state and heads.ini
        std::function<void()> resetHeadMarks; // connect: the main screen's head marks
    };

    HeadProtocol(
        HeadLink &link, ServiceStatusBar &status, MeasurementModel &model, QObject *parent = nullptr);
    ~HeadProtocol() override;

    // The service window's panes.
    LineModel &RxMemo() { return rx_; }
    LineModel &MKMemo(int position) { return headPanes_.at(static_cast<size_t>(position)); }
    LineModel &ServiceMemo() { return service_; }
    LineModel &memoDebug() { return debug_; }
    void clearPanes();

    // Replaces every hook, also those head identification installed; to add one, set it through hooks().
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    Hooks &hooks() { return hooks_; }
    void setPipeline(MeasurementPipeline *pipeline) { pipeline_ = pipeline; }
    // Folder for a service log whose name (status panel 3) is not an absolute path.
    void setServiceLogFolder(const QString &folder) { serviceLogFolder_ = folder; }
    QString serviceLogPath();
    // The service log is started afresh beyond this size; the previous ones stay as
    // "<name>_old1.log" (newest) to "<name>_old<ServiceLogArchives>.log".
    static constexpr qint64 ServiceLogLimit = qint64(8) << 20;
    static constexpr int ServiceLogArchives = 4;
    void setServiceLogLimit(qint64 bytes) { serviceLogLimit_ = bytes; }

    // Line assembler: called by the link for every read.
    void ProcessReceivedBytes(const uint8_t *bytes, size_t count);
    // Consumes every complete line of the reception pane.
    void DispatchLines();
    // Adds a line to the service pane, appends it to the service log and passes identification lines on.
    void AddServiceLine(std::string_view line);
    void AddServiceLine(const QString &line);

    void SendStop(int position);
    void SendArm(int position, bool suppressStop, ArmFields fields);
    void SendPositionQuery(int position);
    void SendSetPosition(int position, int firstNumber, int serial, int newPosition);

    void ProcessMeasurementFrame(std::string_view line, bool record);
    void ProcessMeasurementFrame(const QString &line, bool record);

    void TimerHeadsCheckTimer();
    // The main screen's error text for a head that fell silent (position 0 to 3): language
    // message 95, then message 1 (message 3 for the third head), a blank and the head number.
    static QString SilentHeadText(const LanguageTexts &texts, int position);
    QTimer &TimerHeadsCheck() { return headsCheck_; }

    // The head's status image in the service window.
    bool headPresent(int position) const;
    void setHeadPresent(int position, bool present);

signals:
    void headPresenceChanged(int position, bool present);

private:
    void dispatchLine(std::string_view line);
    void addHeadLine(int position, std::string_view line);
    void sendBytes(const uint8_t *bytes, size_t count);
    void resetHeadIndicators();
    QByteArray stamp() const;
    void composeAndAdd(LineModel &pane, std::string_view line, std::string_view separator);
    void showSpeed(int speed);

    HeadLink &link_;
    ServiceStatusBar &status_;
    MeasurementModel &model_;
    MeasurementPipeline *pipeline_ = nullptr;
    Hooks hooks_;
    LineModel rx_;
    std::array<LineModel, HeadPositions> headPanes_;
    LineModel service_;
    LineModel debug_;
    HeadLineAssembler assembler_;
    QTimer headsCheck_;
    QString serviceLogFolder_;
    qint64 serviceLogLimit_ = ServiceLogLimit;
    bool dispatching_ = false;
    std::array<char, LineModel::LineWidth> dispatchLine_ {};
    std::array<char, LineModel::LineWidth + 32> composed_ {};
    int shownSpeed_ = -1;
    int shownRepeatLength_ = -1;
};

} // namespace tintor
