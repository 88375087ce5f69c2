#pragma once

#include "HeadPortDevice.h"

#include <QStringList>

namespace tintor
{

// The head link over a terminal device: a serial device node (a USB serial converter driven
// by the kernel, e.g. /dev/ttyUSB0) or the pseudo-terminal of the head emulator.
// The attached devices are the configured paths that currently exist, in the order given.
// A pseudo-terminal has no modem lines: RTS and DTR are then kept as state only.
class TtyHeadPort final : public HeadPortDevice
{
public:
    enum class Kind { SerialDevice, PseudoTerminal };

    TtyHeadPort(Kind kind, QStringList paths);
    ~TtyHeadPort() override;

    FtStatus listDevices(uint32_t &count) override;
    FtStatus open(uint32_t index) override;
    FtStatus close() override;
    bool isOpen() const override { return fd_ >= 0; }
    FtStatus read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead) override;
    FtStatus write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten) override;
    FtStatus setBaudRate(int32_t baudRate) override;
    FtStatus setRts() override;
    FtStatus setDtr() override;
    FtStatus clearDtr() override;
    FtStatus queueStatus(uint32_t &count) override;
    QString description() const override { return openPath_; }

    bool rts() const { return rts_; }
    bool dtr() const { return dtr_; }

private:
    QStringList attachedPaths() const;
    FtStatus modemLine(int request, int line, bool &state, bool on);

    Kind kind_;
    QStringList paths_;
    QString openPath_;
    int fd_ = -1;
    bool rts_ = false;
    bool dtr_ = false;
};

} // namespace tintor
