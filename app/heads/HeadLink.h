#pragma once

#include "EngineLimits.h"
#include "HeadPortApi.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <string_view>

namespace tintor
{

class HeadClock;
class ServiceStatusBar;

// The link control of the measuring heads' serial line: finds and opens the converter
// (ConnTimer, every 300 ms while no link is up), polls its receive queue (ComTimer, every
// 180 ms) and reports the bytes it read, sends commands, and pulses the heads' reset line.
// Everything runs on the user-interface thread; the busy and reading flags keep the poll
// from re-entering itself while a paced command sequence lets events run.
class HeadLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnInterval = 300;
    static constexpr int ComInterval = 180;
    static constexpr int32_t LinkBaudRate = 250000;
    // Reads of one poll at most, so that a flooding line cannot hold the program in one poll.
    static constexpr int MaxReadsPerPoll = 64;

    HeadLink(HeadPortApi &api, HeadClock &clock, ServiceStatusBar &status, QObject *parent = nullptr);

    // Starts the search for the device (service window creation).
    void start();

    void OpenLink();
    // The link's part of the connect sequence: every head's last-data tick is now, and the heads
    // are reset by a DTR pulse of 400 ms (with RTS set) while the link is up.
    void stampHeads();
    void pulseReset();
    void Disconnect();
    // Copies the command into the transmit buffer, appends one zero byte and writes it all.
    // Returns false when nothing was sent because no link is up.
    bool SendCommand(std::string_view command);
    void Wait(int milliseconds);

    void ConnTimerTimer();
    void ComTimerTimer();

    QTimer &ConnTimer() { return connTimer_; }
    QTimer &ComTimer() { return comTimer_; }

    bool connected() const { return connected_; }
    int32_t deviceNumber() const { return deviceNumber_; }
    void setDeviceNumber(int32_t number);
    bool reading() const { return reading_; }
    bool busy() const { return busy_; }
    uint32_t lastReceptionTick() const { return lastReceptionTick_; }
    void setLastReceptionTick(uint32_t tick) { lastReceptionTick_ = tick; }
    uint32_t headTick(int position) const { return headTicks_.at(static_cast<size_t>(position)); }
    void setHeadTick(int position, uint32_t tick) { headTicks_.at(static_cast<size_t>(position)) = tick; }

    HeadPortApi &api() { return api_; }
    HeadClock &clock() { return clock_; }

    // The texts of status panel 0 for a device number.
    static QString deviceText(int32_t deviceNumber);

signals:
    void linkUp();
    void linkLost();
    // Bytes read from the device, valid during the call (the protocol's line assembler takes them).
    void bytesReceived(const uint8_t *bytes, quint32 count);

private:
    HeadPortApi &api_;
    HeadClock &clock_;
    ServiceStatusBar &status_;
    QTimer connTimer_;
    QTimer comTimer_;
    bool connected_ = false;
    int32_t deviceNumber_ = 0;
    bool reading_ = false;
    bool busy_ = false;
    uint32_t lastReceptionTick_ = 0;
    std::array<uint32_t, HeadPositions> headTicks_ {};
};

} // namespace tintor
