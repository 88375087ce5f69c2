/*
 * Plays a recorded table back as if the heads were on the link, through the port calls open,
 * write, queueStatus and read. open lets each head position that has a serial announce itself;
 * written bytes are parsed by takeCommands, which arms and disarms positions and starts the replay
 * clock at the first arm. queueStatus and read each run produce, which appends the records that
 * are due, by recorded time divided by speed, to output_ as frame lines; read hands output_ out
 * from the front. Records whose MK is no position number, or whose head is still unarmed after the
 * grace time, are counted as skipped.
 */
#include "ReplayHeadPort.h"

#include "HeadAssignment.h"
#include "HeadClock.h"
#include "HeadCommands.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace tintor
{

namespace
{
// Bytes handed to the host per read at most, so that a fast replay leaves the link room to breathe.
constexpr int OutputLimit = 1 << 16;
} // namespace

ReplayHeadPort::ReplayHeadPort(
    RecordedTable table, double speed, std::function<qint64()> now, std::array<int, HeadPositions> serials)
    : table_(std::move(table))
    , speed_(speed)
    , now_(std::move(now))
    , serials_(serials)
{
}

// A blank or non-numeric serial in the assignment gives 0, and identify stays silent for that
// position.
std::unique_ptr<ReplayHeadPort> ReplayHeadPort::onLink(RecordedTable table, double speed, HeadClock &clock)
{
    const HeadAssignment assignment = HeadAssignment::LoadHeadAssignment();
    std::array<int, HeadPositions> serials {};
    for (int p = 0; p < HeadPositions; ++p)
        serials[static_cast<size_t>(p)] = assignment.serial[static_cast<size_t>(p)].trimmed().toInt();
    // The link's tick wraps; the replay counts on from its first reading.
    auto now = [&clock, last = clock.tick(), total = qint64(0)]() mutable {
        const uint32_t tick = clock.tick();
        total += static_cast<uint32_t>(tick - last);
        last = tick;
        return total;
    };
    return std::make_unique<ReplayHeadPort>(std::move(table), speed, std::move(now), serials);
}

FtStatus ReplayHeadPort::listDevices(uint32_t &count)
{
    count = 1;
    return FT_OK;
}

FtStatus ReplayHeadPort::open(uint32_t index)
{
    if (index != 0)
        return FT_DEVICE_NOT_FOUND;
    open_ = true;
    // Leftover commands and output are cleared; armed state is reset by close, not here.
    commands_.clear();
    output_.clear();
    // Heads that are switched on tell who they are.
    for (int p = 0; p < HeadPositions; ++p)
        identify(p);
    return FT_OK;
}

FtStatus ReplayHeadPort::close()
{
    open_ = false;
    armed_.fill(false);
    commands_.clear();
    output_.clear();
    return FT_OK;
}

QString ReplayHeadPort::description() const
{
    return QStringLiteral("replay of %1").arg(QFileInfo(table_.path()).fileName());
}

void ReplayHeadPort::identify(int position)
{
    const int serial = serials_[static_cast<size_t>(position)];
    if (serial <= 0)
        return;
    // Position in column 11, first number in columns 21 to 26, serial in columns 32 to 37.
    output_ += QStringLiteral("SYS: MKID:%1 NR:     %2 SER:%3 FW 1.07\r\n")
                   .arg(position)
                   .arg(1000 + position, 6)
                   .arg(serial, 6)
                   .toLatin1();
}

FtStatus ReplayHeadPort::write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten)
{
    bytesWritten = 0;
    if (!open_)
        return FT_DEVICE_NOT_OPENED;
    // Bytes accumulate, so a command split across writes is parsed once it is complete.
    commands_.append(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(count));
    bytesWritten = count;
    takeCommands();
    return FT_OK;
}

// Commands are escape, letter, position, fixed fields, CR LF; the link adds a zero byte after each.
void ReplayHeadPort::takeCommands()
{
    for (;;) {
        // Everything before the next escape is dropped, including the zero byte after each
        // command; with no escape at all the buffer is emptied.
        const qsizetype start = commands_.indexOf(char(HeadCommands::Escape));
        if (start < 0) {
            commands_.clear();
            return;
        }
        commands_.remove(0, start);
        // The letter, position and code byte at index 3 must be in before the length can be
        // chosen.
        if (commands_.size() < 4)
            return;
        const char letter = commands_.at(1);
        const int position = static_cast<uint8_t>(commands_.at(2));
        qsizetype length = 0;
        if (letter == 'D' || letter == 'P')
            length = HeadCommands::StopLength;
        else if (letter == 'E')
            length = static_cast<uint8_t>(commands_.at(3)) == HeadCommands::SetPositionCode
                ? HeadCommands::SetPositionLength
                : HeadCommands::ArmLength;
        // An unknown letter drops only its escape byte, and the search resumes after it.
        if (length == 0) {
            commands_.remove(0, 1);
            continue;
        }
        if (commands_.size() < length)
            return;
        commands_.remove(0, length);
        // A command for a position beyond HeadPositions is consumed and ignored.
        if (position >= HeadPositions)
            continue;
        const size_t p = static_cast<size_t>(position);
        if (letter == 'D') {
            armed_[p] = false;
        } else if (letter == 'P') {
            identify(position);
        } else if (length == HeadCommands::ArmLength) {
            armed_[p] = true;
            if (startMs_ < 0)
                startMs_ = now_();
        }
    }
}

void ReplayHeadPort::produce()
{
    // Nothing is produced before the first arm.
    if (startMs_ < 0 || finished())
        return;
    const auto &rows = table_.rows();
    const qint64 now = now_();
    // Times count from the first record; if it has no time, no record waits and all go as fast as
    // OutputLimit allows.
    const qint64 firstMs = rows.front().msecs;
    // OutputLimit caps output_, and the loop resumes from next_ on the following call.
    while (next_ < table_.count() && output_.size() < OutputLimit) {
        const RecordedTable::Row &row = rows[static_cast<size_t>(next_)];
        // A record without its time goes with the one before it.
        const qint64 rowMs = row.msecs >= 0 ? row.msecs : lastMs_;
        if (speed_ > 0 && firstMs >= 0 && rowMs >= 0) {
            // A record 3000 ms after the first, at speed 2, is due 1500 ms after the arm; speed 0
            // or less replays without waiting.
            const double offset = double(rowMs - firstMs) / speed_;
            if (now < startMs_ + static_cast<qint64>(std::floor(offset)))
                return; // not due yet
        }
        // lastMs_ is set only once a record is due, so a following untimed record takes this time.
        lastMs_ = rowMs;
        bool whole = false;
        const int head = row.head.toInt(&whole);
        // MK that is not a position number: the record is counted as skipped and passed.
        if (!whole || head < 0 || head >= HeadPositions) {
            ++skipped_;
            ++next_;
            continue;
        }
        if (!armed_[static_cast<size_t>(head)]) {
            // Early in the run the head may still be on its way to being armed.
            if (now - startMs_ < ArmingGraceMs)
                return;
            ++skipped_;
            ++next_;
            continue;
        }
        output_ += RecordedTable::frameText(row.head, row.fields);
        output_ += "\r\n";
        ++sent_;
        ++next_;
    }
}

FtStatus ReplayHeadPort::queueStatus(uint32_t &count)
{
    count = 0;
    if (!open_)
        return FT_DEVICE_NOT_OPENED;
    produce();
    count = static_cast<uint32_t>(output_.size());
    return FT_OK;
}

FtStatus ReplayHeadPort::read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead)
{
    bytesRead = 0;
    if (!open_)
        return FT_DEVICE_NOT_OPENED;
    produce();
    // At most count bytes are handed out; the rest stays for the next read.
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(output_.size()));
    std::memcpy(buffer, output_.constData(), n);
    output_.remove(0, n);
    bytesRead = n;
    return FT_OK;
}

} // namespace tintor
