#pragma once

#include "HeadPortDevice.h"

#include <array>

struct ftdi_context;

namespace tintor
{

// The head link straight on the FTDI USB converter through libftdi1, devices listed and opened by
// index like the D2XX driver. libftdi has no receive-queue query, so the queue call reads what the
// chip has into a read-ahead buffer and reports its fill; reads are then served from it.
class FtdiHeadPort final : public HeadPortDevice
{
public:
    FtdiHeadPort();
    ~FtdiHeadPort() override;
    FtdiHeadPort(const FtdiHeadPort &) = delete;
    FtdiHeadPort &operator=(const FtdiHeadPort &) = delete;

    FtStatus listDevices(uint32_t &count) override;
    FtStatus open(uint32_t index) override;
    FtStatus close() override;
    bool isOpen() const override { return open_; }
    FtStatus read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead) override;
    FtStatus write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten) override;
    FtStatus setBaudRate(int32_t baudRate) override;
    FtStatus setRts() override;
    FtStatus setDtr() override;
    FtStatus clearDtr() override;
    FtStatus queueStatus(uint32_t &count) override;
    QString description() const override;

private:
    bool ensureContext();

    ftdi_context *context_ = nullptr;
    bool open_ = false;
    uint32_t openIndex_ = 0;
    std::array<uint8_t, 65536> readAhead_ {};
    uint32_t readAheadCount_ = 0;
};

} // namespace tintor
