#pragma once

#include "HeadPortDevice.h"

#include <QObject>
#include <QString>
#include <array>
#include <memory>

namespace tintor
{

// The thin driver wrapper of the head link: one operation per driver call, each reporting a
// failure through ReportD2xxError. Holds the driver-side state of the one link of the process:
// the counts, the baud rate and the fixed receive and transmit buffers.
class HeadPortApi : public QObject
{
    Q_OBJECT
public:
    static constexpr uint32_t BufferSize = 65536;

    explicit HeadPortApi(std::unique_ptr<HeadPortDevice> device = nullptr, QObject *parent = nullptr);
    ~HeadPortApi() override;

    // Replaces the backend (closing the old one). Used when the backend setting changes.
    void setDevice(std::unique_ptr<HeadPortDevice> device);
    HeadPortDevice *device() const { return device_.get(); }

    FtStatus GetFTDeviceCount();
    FtStatus OpenHeadPort(uint32_t deviceIndex);
    FtStatus CloseHeadPort();
    uint32_t ReadHeadPort(uint32_t count); // bytes read into receiveBuffer(); status in lastStatus()
    uint32_t WriteHeadPort(uint32_t count); // bytes written from transmitBuffer(); status in lastStatus()
    FtStatus SetHeadPortBaudRate();
    FtStatus SetHeadPortRts();
    FtStatus SetHeadPortDtr();
    FtStatus ClearHeadPortDtr();
    FtStatus GetHeadPortQueueStatus();

    // Raises errorReported with "<label><status text>" when reporting is on and the status is 1 to 17.
    void ReportD2xxError(const char *label, uint32_t status);
    // The text appended to a label for a status; empty for 0 and values above 17.
    static QString D2xxStatusText(uint32_t status);

    uint32_t deviceCount() const { return deviceCount_; }
    uint32_t queueCount() const { return queueCount_; }
    uint32_t lastStatus() const { return lastStatus_; }
    int32_t baudRate() const { return baudRate_; }
    void setBaudRate(int32_t baudRate) { baudRate_ = baudRate; }
    bool reportErrors() const { return reportErrors_; }
    void setReportErrors(bool on) { reportErrors_ = on; }

    uint8_t *receiveBuffer() { return buffers_->receive.data(); }
    uint8_t *transmitBuffer() { return buffers_->transmit.data(); }

signals:
    // A failed driver call while reporting is on, for the modal error dialog of the screen layer.
    void errorReported(const QString &text);

private:
    FtStatus checked(const char *label, FtStatus status);

    struct Buffers {
        std::array<uint8_t, BufferSize> receive {};
        std::array<uint8_t, BufferSize> transmit {};
    };
    std::unique_ptr<HeadPortDevice> device_;
    std::unique_ptr<Buffers> buffers_;
    uint32_t deviceCount_ = 0;
    uint32_t queueCount_ = 0;
    uint32_t lastStatus_ = FT_OK;
    int32_t baudRate_ = 0;
    bool reportErrors_ = true;
};

} // namespace tintor
