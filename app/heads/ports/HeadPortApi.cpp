/*
 * Forwards each head-link operation to the backend in device_ and keeps the driver-side results in
 * members that callers read afterwards. For example, GetFTDeviceCount must run before
 * deviceCount(), and GetHeadPortQueueStatus before queueCount(). A missing backend becomes
 * FT_INVALID_HANDLE, or FT_DEVICE_NOT_FOUND for an open. Every nonzero status passes through
 * checked or ReportD2xxError, which emit errorReported while reporting is on. Data moves only
 * through the fixed buffers: fill transmitBuffer() before WriteHeadPort, and read receiveBuffer()
 * after ReadHeadPort.
 */
#include "HeadPortApi.h"

#include <algorithm>

namespace tintor
{

HeadPortApi::HeadPortApi(std::unique_ptr<HeadPortDevice> device, QObject *parent)
    : QObject(parent)
    , device_(std::move(device))
    , buffers_(std::make_unique<Buffers>())
{
}

HeadPortApi::~HeadPortApi()
{
    // Closes an open device before the unique_ptr destroys it.
    if (device_ && device_->isOpen())
        device_->close();
}

void HeadPortApi::setDevice(std::unique_ptr<HeadPortDevice> device)
{
    if (device_ && device_->isOpen())
        device_->close();
    // The old device is already closed here; assigning destroys it and keeps the new one unopened.
    device_ = std::move(device);
}

QString HeadPortApi::D2xxStatusText(uint32_t status)
{
    // Two of the driver's texts lack the dash; they are kept as the technicians know them.
    static const char *const texts[] = {
        "",
        " - Invalid handle...",
        " - Device not found...",
        " - Device not opened...",
        " - General IO error...",
        " - Insufficient resources...",
        " - Invalid parameter...",
        " - Invalid baud rate...",
        " Device not opened for erase...",
        " Device not opened for write...",
        " - Failed to write...",
        " - EEPROM read failed...",
        " - EEPROM write failed...",
        " - EEPROM erase failed...",
        " - EEPROM not present...",
        " - EEPROM not programmed...",
        " - Invalid arguments...",
        " - Other error ...",
    };
    // Codes outside 1..17 give empty text. For example, status 4 yields " - General IO error...",
    // which ReportD2xxError appends to its label.
    if (status == 0 || status > 17)
        return {};
    return QString::fromLatin1(texts[status]);
}

void HeadPortApi::ReportD2xxError(const char *label, uint32_t status)
{
    // Status 0 and unknown codes above 17 are never reported, even while reporting is on.
    if (!reportErrors_ || status == 0 || status > 17)
        return;
    emit errorReported(QString::fromLatin1(label) + D2xxStatusText(status));
}

// Passes the status through unchanged, so a caller can report and return in one expression.
FtStatus HeadPortApi::checked(const char *label, FtStatus status)
{
    if (status != FT_OK)
        ReportD2xxError(label, status);
    return status;
}

FtStatus HeadPortApi::GetFTDeviceCount()
{
    // Cleared first, so a failed or absent backend leaves a count of zero, not the previous one.
    deviceCount_ = 0;
    if (!device_)
        return FT_OK; // no backend configured: nothing attached
    return checked("GetFTDeviceCount", device_->listDevices(deviceCount_));
}

FtStatus HeadPortApi::OpenHeadPort(uint32_t deviceIndex)
{
    // Without a backend, open fails as "device not found", code 2.
    if (!device_)
        return checked("FT_Open", FT_DEVICE_NOT_FOUND);
    // A handle abandoned after the queue call failed is released before the next open.
    if (device_->isOpen())
        device_->close();
    return checked("FT_Open", device_->open(deviceIndex));
}

FtStatus HeadPortApi::CloseHeadPort()
{
    // Closing when nothing is open is reported as an invalid handle.
    if (!device_ || !device_->isOpen())
        return checked("FT_Close", FT_INVALID_HANDLE);
    return checked("FT_Close", device_->close());
}

uint32_t HeadPortApi::ReadHeadPort(uint32_t count)
{
    uint32_t bytesRead = 0;
    // Clamped so the device never fills past the 65536-byte receive buffer; a request for 70000
    // bytes reads at most 65536.
    count = std::min(count, BufferSize);
    // The status goes to lastStatus_ because the return value is the byte count.
    lastStatus_ = device_ ? device_->read(receiveBuffer(), count, bytesRead) : FT_INVALID_HANDLE;
    if (lastStatus_ != FT_OK)
        ReportD2xxError("FT_Read", lastStatus_);
    return bytesRead;
}

uint32_t HeadPortApi::WriteHeadPort(uint32_t count)
{
    uint32_t bytesWritten = 0;
    count = std::min(count, BufferSize);
    lastStatus_ = device_ ? device_->write(transmitBuffer(), count, bytesWritten) : FT_INVALID_HANDLE;
    if (lastStatus_ != FT_OK)
        ReportD2xxError("FT_Write", lastStatus_);
    return bytesWritten;
}

FtStatus HeadPortApi::SetHeadPortBaudRate()
{
    return checked("FT_SetBaudRate", device_ ? device_->setBaudRate(baudRate_) : FT_INVALID_HANDLE);
}

FtStatus HeadPortApi::SetHeadPortRts()
{
    return checked("FT_SetRTS", device_ ? device_->setRts() : FT_INVALID_HANDLE);
}

FtStatus HeadPortApi::SetHeadPortDtr()
{
    return checked("FT_SetDTR", device_ ? device_->setDtr() : FT_INVALID_HANDLE);
}

FtStatus HeadPortApi::ClearHeadPortDtr()
{
    return checked("FT_ClrDTR", device_ ? device_->clearDtr() : FT_INVALID_HANDLE);
}

FtStatus HeadPortApi::GetHeadPortQueueStatus()
{
    // Cleared first, so a failed query reads back as an empty queue.
    queueCount_ = 0;
    return checked("FT_GetQueueStatus", device_ ? device_->queueStatus(queueCount_) : FT_INVALID_HANDLE);
}

} // namespace tintor
