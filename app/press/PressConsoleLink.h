#pragma once

#include "ConsoleOutputs.h"
#include "PressReadingSink.h"

#include <cstdint>

namespace tintor
{

class PressSender;

// The press sender as the console and the evaluation reach it: result records of production
// readings, the clearing at Run and the pipe keep-alive. The serial output's send list is not
// part of this program yet: no periodic sending and nothing to clear or reopen.
class PressConsoleLink final : public PressKeepAlive, public PressReadingSink
{
public:
    explicit PressConsoleLink(PressSender &press)
        : press_(press)
    {
    }

    // PressKeepAlive
    uint32_t lastPipeCallTick() const override { return lastTick_; }
    void setLastPipeCallTick(uint32_t tick) override { lastTick_ = tick; }
    // Sent only when the sender's keep-alive rule asks for it.
    void SendRefresh() override;
    void SendClear() override;
    void clearSendList() override { }
    int sendTime() const override { return 0; }
    bool sendTimerActive() const override { return false; }
    void startSendTimer(int) override { }
    void stopSendTimer() override { }
    void reopenSerialPort() override { }

    // PressReadingSink
    void SendPressRecord(
        int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour) override;
    void checkSerialLink() override { }

private:
    PressSender &press_;
    uint32_t lastTick_ = 0;
};

} // namespace tintor
