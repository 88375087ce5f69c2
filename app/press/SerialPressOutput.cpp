/*
 * Keeps the queue of result lines for the press and writes them to a QSerialPort, either at once
 * or one per send-timer tick. It also turns what the press sends back into pressValue signals or a
 * CONNECTED reply. Two outside timers drive it: sendTimer_ calls sendTick, and reconnectTimer_
 * calls reconnectTick, which reopens a closed port through connectSerial. Failed opens and
 * portLost both close the port, report the state through setOpen and start the reconnect timer.
 * lastError_ and loggedError_ keep a repeated failure from being logged on every retry.
 */
#include "SerialPressOutput.h"

#include "ConsoleTimer.h"
#include "Settings.h"

namespace tintor
{

namespace
{

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
// Ignored press lines are logged one by one up to this many, then every hundredth.
constexpr quint64 IgnoredLinesLogged = 20;

// Makes a received line fit for the log: at most 60 bytes, with control and non-ASCII bytes shown
// as dots, so "ANI 05 1 0123\r\n" appears as "ANI 05 1 0123..".
QString shown(const QByteArray &line)
{
    QByteArray text = line.left(60);
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '.';
    return QString::fromLatin1(text) + (line.size() > 60 ? QStringLiteral("...") : QString());
}

} // namespace

QString serialPressDevice(const Settings &settings, int listPosition)
{
    if (qEnvironmentVariableIsSet("TINTOR_PRESS_DEVICE"))
        return qEnvironmentVariable("TINTOR_PRESS_DEVICE");
    // Positions outside 0 to 7 are clamped: 9 reads PressPortDevice8 and falls back to /dev/ttyS7.
    const int position = qBound(0, listPosition, 7);
    const QString stored = settings.text(QStringLiteral("PressPortDevice%1").arg(position + 1)).trimmed();
    return stored.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(position) : stored;
}

int effectiveSendTime(int milliseconds)
{
    return milliseconds < 200 ? 0 : milliseconds;
}

SerialPressOptions serialPressOptionsFrom(const Settings &settings)
{
    SerialPressOptions options;
    options.printSystemConnected = settings.system();
    options.serialActive = settings.printCon() == Settings::PressChannel::Serial;
    options.device = serialPressDevice(settings, settings.sysport());
    // The saved index is clamped to the table's six entries; index 2 gives 19200.
    options.baud = SerialBaudRates[static_cast<size_t>(qBound(0, settings.sysbaud(), 5))];
    options.sendTime = effectiveSendTime(settings.editFieldNumber(QStringLiteral("eSendTime")));
    return options;
}

SerialPressOutput::SerialPressOutput(ConsoleTimer &sendTimer, ConsoleTimer &reconnectTimer, QObject *parent)
    : QObject(parent)
    , sendTimer_(sendTimer)
    , reconnectTimer_(reconnectTimer)
{
    // Only a starting interval: startSendTimer sets the one actually used.
    sendTimer_.setInterval(300);
    reconnectTimer_.setInterval(ReconnectIntervalMs);
    connect(&sendTimer_, &ConsoleTimer::timeout, this, &SerialPressOutput::sendTick);
    connect(&reconnectTimer_, &ConsoleTimer::timeout, this, &SerialPressOutput::reconnectTick);
    connect(&port_, &QSerialPort::readyRead, this, &SerialPressOutput::readPort);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPressOutput::onPortError);
    port_.setReadBufferSize(PortBufferBytes);
}

SerialPressOutput::~SerialPressOutput()
{
    // Signals of port_ are cut first, so closing it here reaches none of this object's slots.
    port_.disconnect(this);
    if (port_.isOpen())
        port_.close();
}

void SerialPressOutput::setOptions(const SerialPressOptions &options)
{
    const bool wasActive = options_.active();
    options_ = options;
    // Only the step from active to inactive acts here; a new device or speed set while active
    // waits for the next connectSerial.
    if (wasActive && !options_.active()) {
        disconnectSerial();
        reconnectTimer_.stop();
    }
}

bool SerialPressOutput::connectSerial()
{
    if (!options_.active())
        return false;
    if (port_.isOpen())
        port_.close();
    port_.setPortName(options_.device);
    port_.setBaudRate(options_.baud);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        lastError_
            = QStringLiteral("Press port %1 cannot be opened: %2").arg(options_.device, port_.errorString());
        port_.clearError();
        // The reconnect timer retries every two seconds; logging only a changed message keeps the
        // same failure from filling the log.
        if (loggedError_ != lastError_) {
            loggedError_ = lastError_;
            emit logLine(lastError_);
        }
        setOpen(false);
        keepTrying();
        return false;
    }
    // A pseudo-terminal has no modem lines: the port works without DTR.
    port_.setDataTerminalReady(true);
    port_.clearError();
    // A failure that was logged gets a matching log line when the port opens again.
    if (!loggedError_.isEmpty())
        emit logLine(QStringLiteral("Press port %1 open again").arg(options_.device));
    lastError_.clear();
    loggedError_.clear();
    reconnectTimer_.stop();
    // Without this, a partial line from before the reopen would be joined to the first new one.
    received_.clear();
    skippingLongLine_ = false;
    setOpen(true);
    // When there is no send time, lines queued while the port was closed go out at once; otherwise
    // sendTick paces them.
    if (options_.sendTime == 0)
        sendAll();
    return true;
}

void SerialPressOutput::disconnectSerial()
{
    if (port_.isOpen())
        port_.close();
    setOpen(false);
}

SerialPressOutput::TestResult SerialPressOutput::test()
{
    if (!port_.isOpen())
        connectSerial();
    if (!port_.isOpen())
        return TestResult::NotOpen;
    port_.write("Test" + LineEnd);
    port_.flush();
    return TestResult::Sent;
}

void SerialPressOutput::appendPressLine(const QByteArray &line)
{
    memoSend_.append(line);
    // With ten lines queued, an eleventh drops the oldest and adds one to dropped_.
    while (memoSend_.size() > MaxSendLines) {
        memoSend_.removeFirst();
        ++dropped_;
    }
    emit sendListChanged();
    // With a send time set, the line waits for sendTick; with the channel inactive it just stays
    // queued.
    if (options_.sendTime == 0 && options_.active())
        sendAll();
}

void SerialPressOutput::clearSendList()
{
    if (memoSend_.isEmpty())
        return;
    memoSend_.clear();
    emit sendListChanged();
}

bool SerialPressOutput::sendTimerActive() const
{
    return sendTimer_.isActive();
}

void SerialPressOutput::startSendTimer(int interval)
{
    sendTimer_.setInterval(interval);
    sendTimer_.start();
}

void SerialPressOutput::stopSendTimer()
{
    sendTimer_.stop();
}

void SerialPressOutput::checkLink()
{
    // Unlike setOpen, this emits even when the state has not changed, so a closed port is reported
    // again on each reading.
    if (options_.active() && !port_.isOpen())
        emit portStateChanged(false);
}

void SerialPressOutput::sendTick()
{
    if (options_.active() && !memoSend_.isEmpty())
        sendFirst();
}

void SerialPressOutput::reconnectTick()
{
    // The timer stops itself once the channel is off or the port is open, so keepTrying can start
    // it again later.
    if (!options_.active() || port_.isOpen()) {
        reconnectTimer_.stop();
        return;
    }
    connectSerial();
}

void SerialPressOutput::sendAll()
{
    // Stops at the first line the port refuses, leaving that line and the rest queued.
    while (!memoSend_.isEmpty() && sendFirst()) { }
}

bool SerialPressOutput::sendFirst()
{
    if (!port_.isOpen())
        return false;
    const QByteArray line = memoSend_.first() + LineEnd;
    const qint64 written = port_.write(line);
    if (written == line.size())
        port_.flush();
    // A short write, a port closed meanwhile and an error left on the port all count as failure;
    // the line is removed below only after a whole, clean write.
    if (written != line.size() || !port_.isOpen() || port_.error() != QSerialPort::NoError) {
        // The port went away under the line: it stays first in the list.
        if (port_.isOpen())
            portLost(port_.errorString());
        return false;
    }
    memoSend_.removeFirst();
    emit sendListChanged();
    return true;
}

void SerialPressOutput::readPort()
{
    const QByteArray bytes = port_.readAll();
    for (const char c : bytes) {
        // After an overlong line, bytes are dropped up to and including its line feed, so its tail
        // is not read as a new line.
        if (skippingLongLine_) {
            if (c == '\n')
                skippingLongLine_ = false;
            continue;
        }
        received_.append(c);
        // The line keeps its CR LF, which the 15-character length check in ParsePressLine counts.
        if (c == '\n') {
            const QByteArray line = received_;
            received_.clear();
            handleLine(line);
        } else if (received_.size() > MaxReceivedLine) {
            ignoreLine(received_, QStringLiteral("longer than %1 characters").arg(MaxReceivedLine));
            received_.clear();
            skippingLongLine_ = true;
        }
    }
}

void SerialPressOutput::handleLine(const QByteArray &line)
{
    if (!options_.active())
        return;
    const PressLine parsed = ParsePressLine(line);
    switch (parsed.kind) {
    case PressLine::Kind::Connect:
        // Without a heads callback, all four heads are reported as 0.
        port_.write(ConnectedAnswer(heads_ ? heads_() : std::array<bool, 4> {}));
        port_.flush();
        return;
    case PressLine::Kind::Value:
        emit pressValue(parsed.value);
        return;
    case PressLine::Kind::Invalid:
        return ignoreLine(line, parsed.reason);
    case PressLine::Kind::Other:
        return ignoreLine(line, QStringLiteral("not a press value"));
    }
}

void SerialPressOutput::ignoreLine(const QByteArray &line, const QString &reason)
{
    ++ignoredLines_;
    if (ignoredLines_ <= IgnoredLinesLogged || ignoredLines_ % 100 == 0)
        emit logLine(QStringLiteral("Press line ignored (%1, %2 so far): \"%3\"")
                         .arg(reason)
                         .arg(ignoredLines_)
                         .arg(shown(line)));
}

void SerialPressOutput::onPortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
    case QSerialPort::ReadError:
        if (port_.isOpen())
            portLost(port_.errorString());
        return;
    default:
        return; // open failures are reported by connectSerial; a pseudo-terminal has no DTR
    }
}

void SerialPressOutput::portLost(const QString &reason)
{
    // Setting loggedError_ as well means a following open failure with the same text is not logged
    // again, and a later reopen logs that the port is open again.
    lastError_ = QStringLiteral("Press port %1 lost: %2").arg(options_.device, reason);
    loggedError_ = lastError_;
    emit logLine(lastError_);
    port_.close();
    port_.clearError();
    setOpen(false);
    keepTrying();
}

void SerialPressOutput::keepTrying()
{
    if (options_.active() && !reconnectTimer_.isActive())
        reconnectTimer_.start();
}

void SerialPressOutput::setOpen(bool open)
{
    if (open == shownOpen_)
        return;
    shownOpen_ = open;
    emit portStateChanged(open);
}

} // namespace tintor
