#pragma once

#include "EngineLimits.h"
#include "HeadCommands.h"
#include "HeadLineAssembler.h"
#include "HeadPositionQuery.h"
#include "HeadSimulation.h"
#include "LanguageTexts.h"
#include "LineInput.h"
#include "LineModel.h"
#include "ServiceLog.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace tintor
{

class FrameInput;
struct FrameCut;
class HeadLink;
class MeasurementModel;
class ServiceStatusBar;

// The wire protocol of the measuring heads over the head link: the commands and the connect
// sequence, the line assembler, and the dispatcher that takes every complete line (from the
// assembler or from a replayed table) and sorts it into the service window's panes (reception, one
// pane per head, service and debug); measurement frames are cut into their fields here once and
// go on to the frame input, and the lines that start like a frame but are none are counted as
// dropped. Also the silence check of the heads.
class HeadProtocol : public QObject, public LineInput, public PositionQuerySender
{
    Q_OBJECT
public:
    static constexpr int RxLimit = 2100; // the assembler trims at 2000/2005 lines; this is a hard stop
    static constexpr int HeadPaneLimit = 1520;
    static constexpr int HeadPaneTrim = 500;
    static constexpr int ServiceLimit = 2000; // until the program sets the "Maxmemo" lines
    static constexpr int MaxServiceLimit = 100000; // 16 MB of line slots
    static constexpr int DebugLimit = 30;
    static constexpr int HeadsCheckInterval = 8000;

    // frames: where measurement frames go on to become readings.
    HeadProtocol(HeadLink &link, ServiceStatusBar &status, MeasurementModel &model, FrameInput &frames,
        QObject *parent = nullptr);
    ~HeadProtocol() override;

    // The service window's panes.
    LineModel &RxMemo() { return rx_; }
    // A head's pane changes only through the protocol, which keeps the head's last-data tick.
    const LineModel &MKMemo(int position) const { return headPanes_.at(static_cast<size_t>(position)); }
    LineModel &ServiceMemo() { return service_; }
    // The lines the service pane keeps ("Maxmemo"), 1 to MaxServiceLimit.
    void setServiceLimit(int lines) { service_.setLimit(std::clamp(lines, 1, MaxServiceLimit)); }
    LineModel &memoDebug() { return debug_; }
    void clearPanes();

    // The replay of a recorded table; nullptr (the default): no simulation, commands go to the heads.
    void setSimulation(HeadSimulation *simulation) { simulation_ = simulation; }
    // The running job's state; nullptr (the default, e.g. the service tool): the web is never
    // reported stopped and silent heads are not checked.
    void setRunState(const HeadRunState *runState) { runState_ = runState; }
    // The log of the service pane's lines.
    ServiceLog &serviceLog() { return serviceLog_; }
    // The serial link the commands go over (a scan opens it before arming the heads).
    HeadLink &link() { return link_; }
    // Lines beginning with 'T' that are not a measurement frame (wrong length or a field that does
    // not decode), since the start.
    std::int64_t droppedFrames() const { return droppedFrames_; }

    // Line assembler: called by the link for every read.
    void ProcessReceivedBytes(const uint8_t *bytes, size_t count);
    // The line dispatcher: every complete line, received or replayed.
    void lineReceived(std::string_view line) override;
    // Adds a line to the service pane and the service log and passes identification lines on.
    void AddServiceLine(std::string_view line);
    void AddServiceLine(const QString &line);

    // The connect sequence: head marks and identification start afresh, the link is opened, every
    // head is stopped and reset, the panes are cleared.
    void Connect();
    void SendStop(int position);
    void SendArm(int position, bool suppressStop, ArmFields fields);
    void SendPositionQuery(int position) override;
    void SendSetPosition(int position, int firstNumber, int serial, int newPosition);

    // Cuts and processes one measurement frame (the frame input decides what becomes of it).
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
    // A service line beginning "SYS: MKID:" (head identification).
    void identificationLine(const QString &line);
    // Connect sequence: the identification state and heads.ini start afresh.
    void identificationReset();
    // Connect sequence: the main screen's head marks are cleared.
    void headMarksReset();
    // A head fell silent (position 0 to 3): warning mark, error text and the console's head error.
    void headSilent(int position);

private:
    void dispatchLine(std::string_view line);
    void processFrame(const FrameCut &cut, std::string_view line, bool record);
    bool simulationActive() const { return simulation_ && simulation_->simulationActive(); }
    // A head's pane changes: its last-data tick is now.
    void addHeadLine(int position, std::string_view line);
    void clearHeadPane(int position);
    void sendBytes(const uint8_t *bytes, size_t count);
    void resetHeadIndicators();
    QByteArray stamp() const;
    void composeAndAdd(LineModel &pane, std::string_view line, std::string_view separator);
    void showSpeed(int speed);

    HeadLink &link_;
    ServiceStatusBar &status_;
    MeasurementModel &model_;
    FrameInput &frames_;
    HeadSimulation *simulation_ = nullptr;
    const HeadRunState *runState_ = nullptr;
    LineModel rx_;
    std::array<LineModel, HeadPositions> headPanes_;
    LineModel service_;
    LineModel debug_;
    HeadLineAssembler assembler_;
    QTimer headsCheck_;
    ServiceLog serviceLog_;
    std::int64_t droppedFrames_ = 0;
    bool dispatching_ = false;
    // Lines that arrive while a line is being dispatched (a replay tick during a paced wait) wait
    // here and are taken in order by the outer call.
    LineModel waiting_;
    std::array<char, LineModel::LineWidth> dispatchLine_ {};
    std::array<char, LineModel::LineWidth + 32> composed_ {};
    int shownSpeed_ = -1;
    int shownRepeatLength_ = -1;
};

} // namespace tintor
