#pragma once

#include "ConsoleOutputs.h"
#include "PressReadingSink.h"

#include <cstdint>

namespace tintor
{

class PressSender;
class SerialPressOutput;

// The press output as the console and the evaluation reach it: result records of production
// readings, the clearing at Run, the pipe keep-alive, and the serial output's send list with its
// SendTimer (none: the program has no serial output, and there is nothing to send or reopen).
class PressConsoleLink final : public PressKeepAlive, public PressReadingSink
{
public:
    explicit PressConsoleLink(PressSender &press, SerialPressOutput *serial = nullptr)
        : press_(press)
        , serial_(serial)
    {
    }

    // PressKeepAlive
    uint32_t lastPipeCallTick() const override { return lastTick_; }
    void setLastPipeCallTick(uint32_t tick) override { lastTick_ = tick; }
    // Sent only when the sender's keep-alive rule asks for it.
    void SendRefresh() override;
    void SendClear() override;
    void clearSendList() override;
    int sendTime() const override;
    bool sendTimerActive() const override;
    void startSendTimer(int interval) override;
    void stopSendTimer() override;
    void reopenSerialPort() override;

    // PressReadingSink
    void SendPressRecord(
        int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour) override;
    void checkSerialLink() override;

private:
    PressSender &press_;
    SerialPressOutput *serial_;
    uint32_t lastTick_ = 0;
};

} // namespace tintor
