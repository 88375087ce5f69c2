#include "HeadLink.h"

#include "HeadClock.h"
#include "ServiceStatusBar.h"

#include <algorithm>
#include <cstring>

namespace tintor
{

HeadLink::HeadLink(HeadPortApi &api, HeadClock &clock, ServiceStatusBar &status, QObject *parent)
    : QObject(parent)
    , api_(api)
    , clock_(clock)
    , status_(status)
{
    connTimer_.setInterval(ConnInterval);
    comTimer_.setInterval(ComInterval);
    connect(&connTimer_, &QTimer::timeout, this, &HeadLink::ConnTimerTimer);
    connect(&comTimer_, &QTimer::timeout, this, &HeadLink::ComTimerTimer);
    status_.setText(ServiceStatusBar::Device, deviceText(deviceNumber_));
}

QString HeadLink::deviceText(int32_t deviceNumber)
{
    return deviceNumber < 1 ? QStringLiteral("Not connected!")
                            : QStringLiteral("Device %1").arg(deviceNumber);
}

void HeadLink::setDeviceNumber(int32_t number)
{
    deviceNumber_ = number;
}

void HeadLink::start()
{
    connTimer_.start();
}

void HeadLink::stampHeads()
{
    const uint32_t now = clock_.tick();
    headTicks_.fill(now);
}

void HeadLink::Wait(int milliseconds)
{
    clock_.wait(milliseconds);
}

void HeadLink::ConnTimerTimer()
{
    if (api_.GetFTDeviceCount() != FT_OK)
        return;
    const uint32_t count = api_.deviceCount();
    if (count == 0)
        return;
    connTimer_.stop();
    // Successive reconnections walk through the attached devices in turn.
    if (count == 1 || static_cast<uint32_t>(deviceNumber_) >= count)
        deviceNumber_ = 1;
    else
        ++deviceNumber_;
    OpenLink();
}

void HeadLink::OpenLink()
{
    lastReceptionTick_ = clock_.tick();
    status_.setText(ServiceStatusBar::Device, deviceText(deviceNumber_));
    if (connected_) {
        stampHeads();
        api_.SetHeadPortRts();
        return;
    }
    // Before a device was chosen (number 0) the index is not a device and the open fails.
    if (api_.OpenHeadPort(static_cast<uint32_t>(deviceNumber_ - 1)) != FT_OK) {
        status_.setText(ServiceStatusBar::Link, QStringLiteral("ERROR: not connected"));
        return;
    }
    status_.setText(ServiceStatusBar::Link, QStringLiteral("Connected"));
    api_.setBaudRate(LinkBaudRate);
    api_.SetHeadPortBaudRate();
    connected_ = true;
    // An open from a command while the search was running ends the search: while connected the
    // device number must stay the one that is open.
    connTimer_.stop();
    comTimer_.start();
    stampHeads();
    api_.SetHeadPortRts();
    emit linkUp();
}

void HeadLink::ComTimerTimer()
{
    if (busy_)
        return;
    busy_ = true;
    if (!connected_) {
        comTimer_.stop();
        connTimer_.start();
        busy_ = false;
        return;
    }
    if (api_.GetHeadPortQueueStatus() != FT_OK) {
        // Treated as unplugged; the handle is released at the next open.
        comTimer_.stop();
        connected_ = false;
        connTimer_.start();
        busy_ = false;
        emit linkLost();
        return;
    }
    if (api_.queueCount() > 0 && !reading_) {
        reading_ = true;
        // Everything waiting is read in this poll: a driver that reports only part of its queue
        // at a time (a terminal reports at most 4 KiB) would otherwise fall behind the line.
        for (int read = 0; read < MaxReadsPerPoll; ++read) {
            const uint32_t received
                = api_.ReadHeadPort(std::min(api_.queueCount(), HeadPortApi::BufferSize));
            if (received > 0)
                emit bytesReceived(api_.receiveBuffer(), received);
            if (received == 0 || !connected_ || api_.GetHeadPortQueueStatus() != FT_OK
                || api_.queueCount() == 0)
                break;
        }
        reading_ = false;
    }
    busy_ = false;
}

void HeadLink::pulseReset()
{
    if (connected_) {
        api_.SetHeadPortRts();
        api_.SetHeadPortDtr();
    }
    Wait(400);
    if (connected_)
        api_.ClearHeadPortDtr();
}

void HeadLink::Disconnect()
{
    if (connected_) {
        connected_ = false;
        api_.CloseHeadPort();
    }
    reading_ = false;
}

bool HeadLink::SendCommand(std::string_view command)
{
    if (!connected_)
        return false;
    const size_t length = std::min(command.size(), static_cast<size_t>(HeadPortApi::BufferSize - 1));
    uint8_t *buffer = api_.transmitBuffer();
    if (length > 0)
        std::memcpy(buffer, command.data(), length);
    buffer[length] = 0; // the zero byte is part of every command on the wire
    api_.WriteHeadPort(static_cast<uint32_t>(length + 1));
    return true;
}

} // namespace tintor
