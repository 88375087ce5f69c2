/*
 * Sits between the serial link and the rest of the program. Received bytes pass through the line
 * assembler, which calls lineReceived for each line. dispatchLine sorts lines into the per-head
 * panes, the debug pane, the frame input and the timestamped service pane, where identification
 * lines are also re-emitted. Commands are sent with paced waits, during which received lines can
 * re-enter lineReceived and are queued.
 */
#include "HeadProtocol.h"

#include "FrameInput.h"
#include "HeadClock.h"
#include "HeadLink.h"
#include "LanguageTexts.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "ServiceStatusBar.h"

#include <QLocale>
#include <algorithm>
#include <cstring>

namespace tintor
{

namespace
{

// Returns true for an empty line too, so empty, whitespace-only and control-only lines never reach
// the service pane.
bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string_view view(const QByteArray &bytes)
{
    return { bytes.constData(), static_cast<size_t>(bytes.size()) };
}

} // namespace

HeadProtocol::HeadProtocol(
    HeadLink &link, ServiceStatusBar &status, MeasurementModel &model, FrameInput &frames, QObject *parent)
    : QObject(parent)
    , link_(link)
    , status_(status)
    , model_(model)
    , frames_(frames)
    , rx_(RxLimit)
    , headPanes_ { { LineModel(HeadPaneLimit, HeadPaneTrim), LineModel(HeadPaneLimit, HeadPaneTrim),
          LineModel(HeadPaneLimit, HeadPaneTrim), LineModel(HeadPaneLimit, HeadPaneTrim) } }
    , service_(ServiceLimit)
    , debug_(DebugLimit)
    , assembler_(rx_, *this)
    , serviceLog_(status)
    , waiting_(RxLimit)
{
    headsCheck_.setInterval(HeadsCheckInterval);
    connect(&headsCheck_, &QTimer::timeout, this, &HeadProtocol::TimerHeadsCheckTimer);
    connect(&link_, &HeadLink::bytesReceived, this,
        [this](const uint8_t *bytes, quint32 count) { ProcessReceivedBytes(bytes, count); });
}

HeadProtocol::~HeadProtocol() = default;

// Order matters: head ticks are stamped and identification reset before the open. Each position is
// then stopped (one-based, as SendStop expects) and the reset line pulsed. Only after that are the
// panes cleared, so lines received during the stops and the pulse are discarded; a final 1000 ms
// wait ends the sequence.
void HeadProtocol::Connect()
{
    resetHeadIndicators();
    link_.stampHeads();
    emit identificationReset();
    link_.OpenLink();
    for (int position = 1; position <= HeadPositions; ++position)
        SendStop(position);
    link_.pulseReset();
    clearPanes();
    link_.Wait(1000);
}

void HeadProtocol::clearPanes()
{
    rx_.clear();
    // The assembler's line under assembly is the receive pane's last line, so both are dropped
    // together.
    assembler_.clear();
    for (int i = 0; i < HeadPositions; ++i)
        clearHeadPane(i);
    service_.clear();
    debug_.clear();
}

void HeadProtocol::resetHeadIndicators()
{
    for (int i = 0; i < HeadPositions; ++i)
        setHeadPresent(i, false);
    emit headMarksReset();
}

bool HeadProtocol::headPresent(int position) const
{
    return position >= 0 && position < HeadPositions && model_.heads[static_cast<size_t>(position)].present;
}

void HeadProtocol::setHeadPresent(int position, bool present)
{
    if (position < 0 || position >= HeadPositions)
        return;
    bool &mark = model_.heads[static_cast<size_t>(position)].present;
    if (mark == present)
        return;
    mark = present;
    emit headPresenceChanged(position, present);
}

QByteArray HeadProtocol::stamp() const
{
    return link_.clock().now().toString(QStringLiteral("yyMMdd_hhmmss")).toLatin1();
}

void HeadProtocol::ProcessReceivedBytes(const uint8_t *bytes, size_t count)
{
    HeadClock &clock = link_.clock();
    // The gap is measured from the last reception or the last send, since sendBytes also sets the
    // tick; the assembler ends a pending fragment once this exceeds 2000 ms.
    const uint32_t since = HeadClock::elapsed(link_.lastReceptionTick(), clock.tick());
    assembler_.ProcessReceivedBytes(bytes, count, since);
    link_.setLastReceptionTick(clock.tick());
}

void HeadProtocol::lineReceived(std::string_view line)
{
    // A line that arrives while another is being dispatched is queued and taken by the outermost
    // call in arrival order, so dispatchLine never runs nested.
    if (dispatching_) {
        // Re-entered through a paced wait in a consumer: the outer call takes this line in turn.
        waiting_.append(line);
        return;
    }
    dispatching_ = true;
    dispatchLine(line);
    while (!waiting_.isEmpty()) {
        // The line is copied to dispatchLine_ before removeFirst, so the dispatched text no longer
        // depends on the waiting pane, which removeFirst changes and re-entered calls append to.
        const std::string_view first = waiting_.line(0);
        const size_t length = first.size();
        if (length > 0)
            std::memcpy(dispatchLine_.data(), first.data(), length);
        waiting_.removeFirst();
        dispatchLine({ dispatchLine_.data(), length });
    }
    dispatching_ = false;
}

void HeadProtocol::composeAndAdd(LineModel &pane, std::string_view line, std::string_view separator)
{
    const QByteArray time = stamp();
    // The line is cut to LineWidth; the separator and as much of the 13-character stamp as fits
    // are added. For example, a 20-character line with " --> " becomes 38 characters. Service
    // lines go through AddServiceLine so they are also logged and checked for identification.
    size_t length = std::min(line.size(), static_cast<size_t>(LineModel::LineWidth));
    if (length > 0)
        std::memcpy(composed_.data(), line.data(), length);
    std::memcpy(composed_.data() + length, separator.data(), separator.size());
    length += separator.size();
    const size_t timeLength = std::min(static_cast<size_t>(time.size()), composed_.size() - length);
    std::memcpy(composed_.data() + length, time.constData(), timeLength);
    length += timeLength;
    const std::string_view text(composed_.data(), length);
    if (&pane == &service_)
        AddServiceLine(text);
    else
        pane.append(text);
}

void HeadProtocol::dispatchLine(std::string_view line)
{
    // A 'T' line of any other length counts as dropped here. A full-length one counts only if it
    // fails to cut below, so no line counts twice.
    if (!line.empty() && line.front() == 'T' && line.size() != MeasurementFrame::Length)
        ++droppedFrames_;
    if (line.size() < 2) {
        if (!isBlank(line))
            AddServiceLine(line);
        return;
    }
    if (line.size() == MeasurementFrame::Length && line.front() == 'T') {
        const FrameCut cut = CutMeasurementFrame(line);
        if (!cut.frame)
            ++droppedFrames_;
        const char digit = line[1];
        if (digit >= '0' && digit <= '3') {
            const int position = digit - '0';
            // Frames with speed zero go, stamped, to the debug pane instead of the head pane.
            if (!cut.speedZero)
                addHeadLine(position, line);
            else
                composeAndAdd(debug_, line, " - ");
            // Any full-length frame from this head, even at speed zero, clears its silence count
            // for the heads check.
            model_.heads[static_cast<size_t>(position)].silenceCounter = 0;
        } else if (!isBlank(line)) {
            AddServiceLine(line);
        }
        // Only speeds of 2 or more are processed. In a simulation without save data they are not
        // recorded; otherwise they are recorded, unless the run state reports the web stopped, in
        // which case the frame is skipped.
        if (cut.speed && *cut.speed >= 2) {
            if (simulationActive() && !simulation_->simulationSaveData())
                processFrame(cut, line, false);
            else if (!(runState_ && runState_->webStopped()))
                processFrame(cut, line, true);
        }
        return;
    }
    // Every other line of two or more characters is stamped with " --> " for the service pane.
    composeAndAdd(service_, line, " --> ");
}

void HeadProtocol::addHeadLine(int position, std::string_view line)
{
    headPanes_[static_cast<size_t>(position)].append(line);
    model_.heads[static_cast<size_t>(position)].lastDataTick = link_.clock().tick();
}

void HeadProtocol::clearHeadPane(int position)
{
    headPanes_[static_cast<size_t>(position)].clear();
    model_.heads[static_cast<size_t>(position)].lastDataTick = link_.clock().tick();
}

void HeadProtocol::AddServiceLine(std::string_view line)
{
    service_.append(line);
    serviceLog_.write(line);
    constexpr std::string_view identification = "SYS: MKID:";
    // Only lines starting with the prefix are emitted; a shorter line can never match, since
    // substr only shortens it.
    if (line.substr(0, identification.size()) == identification)
        emit identificationLine(LineModel::toQString(line));
}

void HeadProtocol::AddServiceLine(const QString &line)
{
    const QByteArray bytes = line.toLatin1();
    AddServiceLine(view(bytes));
}

void HeadProtocol::sendBytes(const uint8_t *bytes, size_t count)
{
    // SendCommand adds the trailing zero byte and sends nothing while unlinked; the reception tick
    // is restamped either way.
    link_.SendCommand({ reinterpret_cast<const char *>(bytes), count });
    link_.setLastReceptionTick(link_.clock().tick());
}

void HeadProtocol::SendStop(int position)
{
    if (position < 1 || position > HeadPositions)
        return;
    model_.heads[static_cast<size_t>(position - 1)].active = false;
    if (simulationActive()) {
        const bool anyActive = std::any_of(
            model_.heads.begin(), model_.heads.end(), [](const auto &head) { return head.active; });
        // In a simulation no command is sent; the simulation is told only when the last active
        // head stops.
        if (!anyActive)
            simulation_->simulationAllStopped();
        return;
    }
    const auto command = HeadCommands::stop(position - 1);
    sendBytes(command.data(), command.size());
    link_.Wait(180);
}

void HeadProtocol::SendArm(int position, bool suppressStop, ArmFields fields)
{
    if (position < 1 || position > HeadPositions)
        return;
    bool &active = model_.heads[static_cast<size_t>(position - 1)].active;
    active = true;
    if (simulationActive()) {
        simulation_->simulationArm();
        return;
    }
    if (!suppressStop) {
        link_.OpenLink();
        SendStop(position);
        // OpenLink on an open link only restamps the heads and sets RTS.
        active = true; // the stop that precedes the arm command must not leave the head inactive
    }
    fields.position = static_cast<uint8_t>(position - 1);
    const auto command = HeadCommands::arm(fields);
    sendBytes(command.data(), command.size());
    link_.Wait(150);
}

void HeadProtocol::SendPositionQuery(int position)
{
    // Unlike SendStop, this takes zero-based positions, as HeadPositionQuery sends them.
    if (position < 0 || position >= HeadPositions)
        return;
    link_.OpenLink();
    link_.Wait(20);
    const auto stop = HeadCommands::stop(position);
    sendBytes(stop.data(), stop.size());
    link_.Wait(100);
    const auto query = HeadCommands::positionQuery(position);
    sendBytes(query.data(), query.size());
    link_.Wait(100);
}

void HeadProtocol::SendSetPosition(int position, int firstNumber, int serial, int newPosition)
{
    const auto command = HeadCommands::setPosition(position, firstNumber, serial, newPosition);
    sendBytes(command.data(), command.size());
}

void HeadProtocol::ProcessMeasurementFrame(std::string_view line, bool record)
{
    processFrame(CutMeasurementFrame(line), line, record);
}

void HeadProtocol::processFrame(const FrameCut &cut, std::string_view line, bool record)
{
    // The speed is shown only for frames the frame input accepts from a head marked present.
    if (frames_.frameReceived(cut, line, record) && headPresent(cut.frame->head))
        showSpeed(cut.frame->speed);
}

void HeadProtocol::ProcessMeasurementFrame(const QString &line, bool record)
{
    const QByteArray bytes = line.toLatin1();
    ProcessMeasurementFrame(view(bytes), record);
}

void HeadProtocol::showSpeed(int speed)
{
    const int repeatLength = model_.counters.repeatLength;
    // Example: speed 25 with repeat length 500 shows 2.5 m/s and 25 × 1000 / 500 = 50.0 Hz; a
    // repeat length of 0 clears the frequency panel.
    if (speed == shownSpeed_ && repeatLength == shownRepeatLength_)
        return; // nothing new to show: no text is built per frame
    shownSpeed_ = speed;
    shownRepeatLength_ = repeatLength;
    const QLocale locale = QLocale::system();
    status_.setText(ServiceStatusBar::Speed, locale.toString(speed / 10.0, 'f', 1) + QStringLiteral(" m/s"));
    status_.setText(ServiceStatusBar::Frequency,
        repeatLength != 0 ? locale.toString(speed * 1000.0 / repeatLength, 'f', 1) + QStringLiteral(" Hz")
                          : QString());
}

void HeadProtocol::TimerHeadsCheckTimer()
{
    // Without a run state that asks for head checks, the tick does nothing and the timer keeps
    // running.
    if (!(runState_ && runState_->checkHeads()))
        return;
    headsCheck_.stop();
    const int count = std::clamp(model_.headCount, 0, HeadPositions);
    for (int i = 0; i < count; ++i) {
        int &silence = model_.heads[static_cast<size_t>(i)].silenceCounter;
        // A head counts as silent after four ticks without a frame (1, 2, 3, then the tick that
        // sees 3). From 4 the count keeps rising past 3, so headSilent is emitted once until a
        // frame resets the count.
        if (silence == 3) {
            silence = 4;
            setHeadPresent(i, false);
            emit headSilent(i);
        } else {
            ++silence;
        }
    }
    headsCheck_.start();
}

QString HeadProtocol::SilentHeadText(const LanguageTexts &texts, int position)
{
    return texts.message(95) + texts.message(position == 2 ? 3 : 1) + QLatin1Char(' ')
        + QString::number(position + 1);
}

} // namespace tintor
