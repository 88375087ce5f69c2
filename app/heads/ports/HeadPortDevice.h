#pragma once

#include <QString>
#include <cstdint>

namespace tintor
{

// Status codes of the FTDI D2XX driver calls; 0 is success. Every backend of the head
// link reports in these codes so the link logic and its error texts stay the same.
enum FtStatus : uint32_t {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_OTHER_ERROR = 17,
};

// One way of reaching the heads' USB serial converter: the FTDI chip through libftdi, a serial
// device node, or a pseudo-terminal served by the head emulator. One device is open at a time;
// devices are listed and opened by index, like the D2XX calls.
class HeadPortDevice
{
public:
    virtual ~HeadPortDevice() = default;

    virtual FtStatus listDevices(uint32_t &count) = 0;
    virtual FtStatus open(uint32_t index) = 0;
    virtual FtStatus close() = 0;
    virtual bool isOpen() const = 0;
    // Non-blocking: returns at most count bytes of what is queued.
    virtual FtStatus read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead) = 0;
    virtual FtStatus write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten) = 0;
    virtual FtStatus setBaudRate(int32_t baudRate) = 0;
    virtual FtStatus setRts() = 0;
    virtual FtStatus setDtr() = 0;
    virtual FtStatus clearDtr() = 0;
    virtual FtStatus queueStatus(uint32_t &count) = 0;
    // What the device is, for the technician ("/dev/pts/3", "FTDI USB #1").
    virtual QString description() const = 0;
};

} // namespace tintor
