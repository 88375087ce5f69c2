/*
 * Implements the head port over libftdi and answers in FTDI-style status codes. One libftdi
 * context is made lazily and freed with the port, and a device is picked by its index in the list
 * of attached converters. Reads go through a read-ahead buffer: queueStatus pulls what the device
 * has into readAhead_ and reports the buffered count, and read hands bytes out of that buffer.
 * Device operations return FT_INVALID_HANDLE while none is open.
 */
#include "FtdiHeadPort.h"

#include <algorithm>
#include <cstring>
#include <ftdi.h>

namespace tintor
{

namespace
{
// Short USB timeouts: the link is polled from the user-interface thread.
constexpr int UsbTimeoutMs = 50;
} // namespace

FtdiHeadPort::FtdiHeadPort() = default;

FtdiHeadPort::~FtdiHeadPort()
{
    // close does nothing when no device is open, so the context is freed either way.
    close();
    if (context_)
        ftdi_free(context_);
}

bool FtdiHeadPort::ensureContext()
{
    if (!context_) {
        // Fails when the machine has no USB support at all; then no device is attached.
        context_ = ftdi_new();
        if (context_) {
            context_->usb_read_timeout = UsbTimeoutMs;
            context_->usb_write_timeout = UsbTimeoutMs;
        }
    }
    return context_ != nullptr;
}

FtStatus FtdiHeadPort::listDevices(uint32_t &count)
{
    count = 0;
    // Without a context, the count stays 0 and the call still reports FT_OK.
    if (!ensureContext())
        return FT_OK;
    ftdi_device_list *list = nullptr;
    // Vendor and product 0: the FTDI vendor id with its standard converter product ids.
    const int found = ftdi_usb_find_all(context_, &list, 0, 0);
    // Only the count is needed, so the list is freed at once. A result of -5 maps to
    // FT_INSUFFICIENT_RESOURCES, and other errors report no devices with FT_OK.
    ftdi_list_free(&list);
    if (found < 0)
        return found == -5 ? FT_INSUFFICIENT_RESOURCES : FT_OK;
    count = static_cast<uint32_t>(found);
    return FT_OK;
}

FtStatus FtdiHeadPort::open(uint32_t index)
{
    // Any open device is closed first, so open also serves as a reopen.
    close();
    if (!ensureContext())
        return FT_DEVICE_NOT_FOUND;
    ftdi_device_list *list = nullptr;
    const int found = ftdi_usb_find_all(context_, &list, 0, 0);
    FtStatus status = FT_DEVICE_NOT_FOUND;
    // The list is searched again at open time. No devices or an index past the end gives
    // FT_DEVICE_NOT_FOUND, and a failed open gives FT_DEVICE_NOT_OPENED.
    if (found > 0 && index < static_cast<uint32_t>(found)) {
        ftdi_device_list *entry = list;
        for (uint32_t i = 0; i < index && entry; ++i)
            entry = entry->next;
        if (entry && ftdi_usb_open_dev(context_, entry->dev) == 0) {
            open_ = true;
            openIndex_ = index;
            // Bytes buffered from an earlier device are dropped.
            readAheadCount_ = 0;
            status = FT_OK;
        } else {
            status = FT_DEVICE_NOT_OPENED;
        }
    }
    ftdi_list_free(&list);
    return status;
}

FtStatus FtdiHeadPort::close()
{
    if (!open_)
        return FT_INVALID_HANDLE;
    ftdi_usb_close(context_);
    open_ = false;
    readAheadCount_ = 0;
    return FT_OK;
}

FtStatus FtdiHeadPort::read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead)
{
    bytesRead = 0;
    if (!open_)
        return FT_INVALID_HANDLE;
    // Only an empty buffer triggers a USB read, so buffered bytes are handed out without waiting
    // on the device.
    if (readAheadCount_ == 0) {
        uint32_t queued = 0;
        if (const FtStatus status = queueStatus(queued); status != FT_OK)
            return status;
    }
    bytesRead = std::min(count, readAheadCount_);
    std::memcpy(buffer, readAhead_.data(), bytesRead);
    // The remainder slides to the front so the buffered data always starts at index 0.
    std::memmove(readAhead_.data(), readAhead_.data() + bytesRead, readAheadCount_ - bytesRead);
    readAheadCount_ -= bytesRead;
    return FT_OK;
}

FtStatus FtdiHeadPort::write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten)
{
    bytesWritten = 0;
    if (!open_)
        return FT_INVALID_HANDLE;
    // A short write still returns FT_OK, with the smaller count in bytesWritten.
    const int n = ftdi_write_data(context_, buffer, static_cast<int>(count));
    if (n < 0)
        return FT_IO_ERROR;
    bytesWritten = static_cast<uint32_t>(n);
    return FT_OK;
}

FtStatus FtdiHeadPort::setBaudRate(int32_t baudRate)
{
    if (!open_)
        return FT_INVALID_HANDLE;
    return ftdi_set_baudrate(context_, baudRate) == 0 ? FT_OK : FT_INVALID_BAUD_RATE;
}

FtStatus FtdiHeadPort::setRts()
{
    if (!open_)
        return FT_INVALID_HANDLE;
    return ftdi_setrts(context_, 1) == 0 ? FT_OK : FT_IO_ERROR;
}

FtStatus FtdiHeadPort::setDtr()
{
    if (!open_)
        return FT_INVALID_HANDLE;
    return ftdi_setdtr(context_, 1) == 0 ? FT_OK : FT_IO_ERROR;
}

FtStatus FtdiHeadPort::clearDtr()
{
    if (!open_)
        return FT_INVALID_HANDLE;
    return ftdi_setdtr(context_, 0) == 0 ? FT_OK : FT_IO_ERROR;
}

FtStatus FtdiHeadPort::queueStatus(uint32_t &count)
{
    count = 0;
    if (!open_)
        return FT_INVALID_HANDLE;
    // A full buffer skips the USB read and only reports what it holds.
    const uint32_t space = static_cast<uint32_t>(readAhead_.size()) - readAheadCount_;
    if (space > 0) {
        const int n = ftdi_read_data(context_, readAhead_.data() + readAheadCount_, static_cast<int>(space));
        if (n < 0)
            return FT_IO_ERROR; // the device is gone
        readAheadCount_ += static_cast<uint32_t>(n);
    }
    count = readAheadCount_;
    return FT_OK;
}

QString FtdiHeadPort::description() const
{
    // The device index is shown counted from 1.
    return open_ ? QStringLiteral("FTDI USB #%1").arg(openIndex_ + 1) : QString();
}

} // namespace tintor
