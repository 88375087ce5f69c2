#pragma once

#include "PressSerialLines.h"
#include "SerialPressQueue.h"

#include <QByteArrayList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <array>
#include <functional>

namespace tintor
{

class ConsoleTimer;
class Settings;

// The serial channel as the configuration sets it.
struct SerialPressOptions {
    bool printSystemConnected = false; // "Print System Connected"
    bool serialActive = false; // the serial channel's "Active" box
    QString device; // the port's device path
    int baud = 19200;
    int sendTime = 0; // ms between two lines; 0 sends each line at once

    bool active() const { return printSystemConnected && serialActive; }
    bool operator==(const SerialPressOptions &) const = default;
};

// The speeds of the configuration's list, by position.
inline constexpr std::array<int, 6> SerialBaudRates { 9600, 14400, 19200, 38400, 57600, 115200 };

// The device path of "COM n" (list position n - 1): the setting "PressPortDevice<n>", by default
// /dev/ttyS<n-1>. TINTOR_PRESS_DEVICE, when set, names the device whatever the list says.
QString serialPressDevice(const Settings &settings, int listPosition);
// The saved choices; the send time is the configuration's "Send Time Min. (ms)".
SerialPressOptions serialPressOptionsFrom(const Settings &settings);
// The configuration's minimum send time: values below 200 ms count as 0.
int effectiveSendTime(int milliseconds);

// The serial output to the press: the send list (memoSend) of the result lines and its pacing by
// SendTimer, the port, and the lines the press sends back (its "CONNECT" question and the anilox,
// cylinder and viscosity values).
//
// A line goes out only when the port took it whole: a port that does not open, is taken or has
// vanished keeps the lines in the send list (its newest 10) until it is open again. While the
// channel is active and the port closed, it is tried again once per reconnect tick. Nothing here
// waits on the port: writing is buffered and receiving is driven by the event loop.
class SerialPressOutput : public QObject, public SerialPressQueue
{
    Q_OBJECT
public:
    static constexpr int MaxSendLines = 10;
    // A received line longer than this is dropped up to its line feed.
    static constexpr int MaxReceivedLine = 256;
    static constexpr int ReconnectIntervalMs = 2000;
    static constexpr int PortBufferBytes = 2048;

    // sendTimer: SendTimer; reconnectTimer: the retries of a closed port.
    SerialPressOutput(ConsoleTimer &sendTimer, ConsoleTimer &reconnectTimer, QObject *parent = nullptr);
    ~SerialPressOutput() override;

    // Another port or speed takes effect at the next connect; switching the channel off closes
    // the port.
    void setOptions(const SerialPressOptions &options);
    const SerialPressOptions &options() const { return options_; }
    // Heads 1 to 4 connected, for the answer to "CONNECT".
    void setConnectedHeads(std::function<std::array<bool, 4>()> heads) { heads_ = std::move(heads); }

    // Closes the port and opens it again with the configured device and speed (only with the
    // channel active); true when it is open.
    bool connectSerial();
    void disconnectSerial();
    bool isOpen() const { return port_.isOpen(); }
    QString portError() const { return lastError_; }

    // "Test": connects when the port is closed; sends "Test" when it is open. NotOpen: the
    // caller shows its warning.
    enum class TestResult { Sent, NotOpen };
    TestResult test();

    // SerialPressQueue: a result line into the send list (the oldest goes beyond 10 lines).
    void appendPressLine(const QByteArray &line) override;
    const QByteArrayList &sendList() const { return memoSend_; }
    void clearSendList();
    // Lines dropped from a full send list so far.
    quint64 droppedLines() const { return dropped_; }

    int sendTime() const { return options_.sendTime; }
    bool sendTimerActive() const;
    void startSendTimer(int interval);
    void stopSendTimer();

    // A reading arrived with the channel active: the pictures say whether the port is open.
    void checkLink();

signals:
    void pressValue(const PressValueReport &value);
    // The port opened or closed (also repeated by checkLink).
    void portStateChanged(bool open);
    void sendListChanged();
    // A line for the error log.
    void logLine(const QString &text);

private:
    void sendTick();
    void reconnectTick();
    // Sends the first line of the send list; false when the port did not take it.
    bool sendFirst();
    void sendAll();
    void readPort();
    void handleLine(const QByteArray &line);
    void ignoreLine(const QByteArray &line, const QString &reason);
    void onPortError(QSerialPort::SerialPortError error);
    void portLost(const QString &reason);
    void setOpen(bool open);
    void keepTrying();

    ConsoleTimer &sendTimer_;
    ConsoleTimer &reconnectTimer_;
    QSerialPort port_;
    SerialPressOptions options_;
    std::function<std::array<bool, 4>()> heads_;
    QByteArrayList memoSend_;
    QByteArray received_;
    bool skippingLongLine_ = false;
    bool shownOpen_ = false;
    QString lastError_;
    QString loggedError_;
    quint64 dropped_ = 0;
    quint64 ignoredLines_ = 0;
};

} // namespace tintor
