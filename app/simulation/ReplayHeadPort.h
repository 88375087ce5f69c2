#pragma once

#include "EngineLimits.h"
#include "HeadPortDevice.h"
#include "RecordedTable.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <memory>

namespace tintor
{

class HeadClock;

// The heads of a recorded job, played back on the head link: a head port whose far side is a
// recorded measurement table instead of the heads. It answers position queries with the heads'
// identification lines and, once a head is armed, sends that head's recorded frames as the heads
// sent them, at the recorded pace divided by the speed (0: as fast as the link reads). The frames
// go through the link, the line assembler and the frame processing like the heads' own, so a job
// recorded at a plant drives the whole path again. One pass: after the last record the heads are
// silent. The table is read once, read-only, before the port is made.
class ReplayHeadPort final : public HeadPortDevice
{
public:
    // For this long after the first arming a record of a head that is not armed waits for the
    // head's arming (the heads are armed one after the other at a run's start); later such records
    // are passed over, as a head that is not armed sends nothing.
    static constexpr qint64 ArmingGraceMs = 5000;

    // now: milliseconds on the link's clock. serials: the identification of positions 0 to 3 (the
    // assignment of heads.ini); a position without one is not identified.
    ReplayHeadPort(RecordedTable table, double speed, std::function<qint64()> now,
        std::array<int, HeadPositions> serials);

    // The port on a head link's clock, the heads identified as heads.ini places them.
    static std::unique_ptr<ReplayHeadPort> onLink(RecordedTable table, double speed, HeadClock &clock);

    FtStatus listDevices(uint32_t &count) override;
    FtStatus open(uint32_t index) override;
    FtStatus close() override;
    bool isOpen() const override { return open_; }
    FtStatus read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead) override;
    FtStatus write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten) override;
    FtStatus setBaudRate(int32_t) override { return open_ ? FT_OK : FT_DEVICE_NOT_OPENED; }
    FtStatus setRts() override { return open_ ? FT_OK : FT_DEVICE_NOT_OPENED; }
    FtStatus setDtr() override { return open_ ? FT_OK : FT_DEVICE_NOT_OPENED; }
    FtStatus clearDtr() override { return open_ ? FT_OK : FT_DEVICE_NOT_OPENED; }
    FtStatus queueStatus(uint32_t &count) override;
    QString description() const override;

    // Records sent, records passed over (their head was not armed or is not 0 to 3), all sent.
    int sent() const { return sent_; }
    int skipped() const { return skipped_; }
    bool finished() const { return next_ >= table_.count(); }
    int recordCount() const { return table_.count(); }
    const RecordedTable &table() const { return table_; }
    bool armed(int position) const { return armed_[static_cast<size_t>(position)]; }

private:
    void takeCommands();
    void identify(int position);
    void produce();

    RecordedTable table_;
    double speed_;
    std::function<qint64()> now_;
    std::array<int, HeadPositions> serials_;
    bool open_ = false;
    std::array<bool, HeadPositions> armed_ {};
    QByteArray commands_; // from the host, not yet taken
    QByteArray output_; // for the host, not yet read
    int next_ = 0; // next record
    qint64 startMs_ = -1; // the port's clock when the first head was armed
    qint64 lastMs_ = -1; // recording time of the last record taken
    int sent_ = 0;
    int skipped_ = 0;
};

} // namespace tintor
