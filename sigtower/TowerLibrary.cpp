/*
 * Implements the device table behind the exported functions. SetUsbDevice fills up to MaxTowers
 * slots from a transport's ports, probes each tower's variant with an 'M' query and sends it a
 * start report. Every later call takes the mutex, finds its slot through connected, and either
 * sends a report through send or asks through query and getData. For each tower the output mask,
 * element kinds and sound position persist between calls and become five levels in each 'N'
 * report. A failed write marks a tower disconnected until the next SetUsbDevice.
 */
#include "TowerLibrary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sigtower
{

namespace
{

constexpr int pollCount = 100;
constexpr int pollIntervalMs = 1;

int clampLength(int length)
{
    // Keeps a transport's report length within 0 to MaxReportLength, so buffers sized from it stay
    // bounded and a Reply can hold any report's data.
    return std::clamp(length, 0, MaxReportLength);
}

} // namespace

TowerLibrary::~TowerLibrary()
{
    const std::lock_guard lock(mutex_);
    // Members are destroyed in reverse order, so towers_ and their ports go before transport_, as
    // in SetUsbDevice.
    clear();
}

void TowerLibrary::clear()
{
    // Resetting each slot destroys its port and restores the default state, kinds, sound position
    // and variant, so a new search starts every tower fresh.
    for (Tower &tower : towers_)
        tower = Tower {};
    count_ = 0;
    leftOut_.clear();
}

int TowerLibrary::towerCount() const
{
    const std::lock_guard lock(mutex_);
    return count_;
}

std::vector<std::string> TowerLibrary::leftOut() const
{
    const std::lock_guard lock(mutex_);
    return leftOut_;
}

int TowerLibrary::variant(int device) const
{
    const std::lock_guard lock(mutex_);
    if (device < 1 || device > count_)
        return 0;
    return towers_[device - 1].variant;
}

TowerLibrary::Tower *TowerLibrary::connected(int device)
{
    if (device < 1 || device > count_)
        return nullptr;
    Tower &tower = towers_[device - 1];
    // A slot whose write failed stays in the table but is refused here, so every public call
    // returns NoDevice for it.
    return tower.connected && tower.port ? &tower : nullptr;
}

int TowerLibrary::SetUsbDevice(std::unique_ptr<TowerTransport> transport)
{
    const std::lock_guard lock(mutex_);
    clear(); // the ports go before the transport that made them
    transport_ = std::move(transport);
    if (!transport_)
        return 0;
    std::vector<std::unique_ptr<TowerPort>> ports = transport_->findTowers(MaxTowers);
    leftOut_ = transport_->leftOut();
    for (size_t found = 0; found < ports.size(); ++found) {
        std::unique_ptr<TowerPort> &port = ports[found];
        if (count_ >= MaxTowers || !port)
            break;
        // A report needs its id byte and at least one byte of data.
        if (port->inputReportLength() < 2 || port->outputReportLength() < 2) {
            // A left-out tower is named by its place in the search (found + 1), because it gets no
            // device number.
            leftOut_.push_back("tower " + std::to_string(found + 1)
                + " of the search: report descriptor gives no usable report (input "
                + std::to_string(port->inputReportLength()) + " bytes, output "
                + std::to_string(port->outputReportLength()) + " bytes)");
            continue;
        }
        Tower &tower = towers_[count_++];
        tower.port = std::move(port);
        tower.connected = true;
    }
    for (int device = 1; device <= count_; ++device) {
        Tower &tower = towers_[device - 1];
        // A first reply byte below '0' marks the second hardware variant.
        Reply reply;
        query(tower, 'M', reply);
        // When the probe gets no reply, the zeroed reply has a first byte of 0, so such a tower
        // counts as variant 2.
        tower.variant = reply[0] < '0' ? 2 : 1;
        const uint8_t start[] = { 'O', 100 };
        // The start report is sent whatever the probe gave. If this write fails the tower is
        // marked disconnected, but it is still counted in the return value.
        send(tower, start, sizeof start);
    }
    return count_;
}

int TowerLibrary::UsbTerminate()
{
    const std::lock_guard lock(mutex_);
    clear();
    transport_.reset();
    return 0;
}

int TowerLibrary::send(Tower &tower, const uint8_t *data, int length)
{
    if (!tower.connected)
        return result::NoDevice;
    const int reportLength = clampLength(tower.port->outputReportLength());
    // A report holds its id byte and up to reportLength - 1 data bytes, so a 9-byte report takes 0
    // to 8. Length 0 sends a report of only zeros, and null data is accepted only then.
    if (length < 0 || length > reportLength - 1 || (length > 0 && !data))
        return result::Done; // does not fit the tower's report: nothing sent
    std::vector<uint8_t> report(static_cast<size_t>(reportLength), 0);
    // Byte 0 stays 0 as the report id, and the bytes after the data stay zero as padding.
    if (length > 0)
        std::memcpy(report.data() + 1, data, static_cast<size_t>(length));
    if (!tower.port->write(report.data(), report.size())) {
        // The write side is given up, and connected refuses the slot until the next SetUsbDevice.
        tower.port->closeWrite();
        tower.connected = false;
        return result::NoDevice;
    }
    return result::Ok;
}

int TowerLibrary::getData(Tower &tower, uint8_t *buffer, int size)
{
    if (!tower.connected)
        return result::NoDevice;
    const int reportLength = clampLength(tower.port->inputReportLength());
    const int dataLength = reportLength - 1;
    // The caller's buffer must hold a whole report's data; otherwise nothing is read and Done is
    // returned.
    if (dataLength < 1 || !buffer || size < dataLength)
        return result::Done;
    std::vector<uint8_t> report(static_cast<size_t>(reportLength), 0);
    for (int poll = 0; poll < pollCount; ++poll) {
        const int got = tower.port->read(report.data(), report.size(), pollIntervalMs);
        if (got < 0)
            return result::NoDevice;
        // A read of 0 bytes is no reply and a 1-byte read holds only the id, so both keep polling.
        // A read of -1 ends the call at once.
        if (got >= 2) {
            // A short report leaves the rest of the reply zero.
            const int copied = std::min(got, reportLength) - 1;
            // With a 9-byte report, for example, got 5 copies data bytes 1 to 4 and zeroes the
            // other 4 of the 8.
            std::memcpy(buffer, report.data() + 1, static_cast<size_t>(copied));
            std::memset(buffer + copied, 0, static_cast<size_t>(dataLength - copied));
            return result::Ok;
        }
    }
    return result::Done;
}

int TowerLibrary::query(Tower &tower, uint8_t command, Reply &reply)
{
    // The reply is zeroed first, so a failed or missing reply reads as zeros to the callers that
    // decode it.
    reply.fill(0);
    const uint8_t request[] = { command, 0, 0 };
    const int sent = send(tower, request, sizeof request);
    if (sent != result::Ok)
        return sent;
    // The result is NoDevice from a failed send, otherwise getData's Ok, Done or NoDevice.
    return getData(tower, reply.data(), static_cast<int>(reply.size()));
}

int TowerLibrary::sendLevels(Tower &tower, const Levels &levels)
{
    const uint8_t report[] = { 'N', levels[0], levels[1], levels[2], levels[3], levels[4] };
    return send(tower, report, sizeof report);
}

int TowerLibrary::UsbSendData(int device, const uint8_t *data, int length)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    return tower ? send(*tower, data, length) : result::NoDevice;
}

int TowerLibrary::UsbGetData(int device, uint8_t *buffer, int size)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    return tower ? getData(*tower, buffer, size) : result::NoDevice;
}

int TowerLibrary::SetIOStatus(int device, int mask)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    // The mask is kept, cut to its low byte, so SetSingleIO can later change single bits of it.
    tower->outputState = static_cast<uint8_t>(mask);
    const Levels levels = levelsFor(tower->outputState, tower->kinds, tower->soundPosition);
    return sendLevels(*tower, rotatedForVariant(levels, tower->variant));
}

int TowerLibrary::SetSingleIO(int device, int position, int on)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    if (position < 1 || position > TowerPositions)
        return result::BadPosition;
    // Position 3, for example, is bit 0x04 of the stored state.
    const uint8_t bit = static_cast<uint8_t>(1u << (position - 1));
    tower->outputState = on ? (tower->outputState | bit) : (tower->outputState & ~bit);
    const Levels levels = levelsFor(tower->outputState, tower->kinds, tower->soundPosition);
    return sendLevels(*tower, rotatedForVariant(levels, tower->variant));
}

int TowerLibrary::ActiveFreqBuzzer(int device, int parameterA, int parameterB)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    const int position = tower->soundPosition;
    if (position < 1 || position > TowerPositions || tower->kinds[position - 1] != KindFreqBuzzer)
        return result::NoFreqBuzzer;
    // parameterB goes before parameterA in the report, and each is cut to its low byte.
    const uint8_t report[] = { 'H', positionBit(position, tower->variant), static_cast<uint8_t>(parameterB),
        static_cast<uint8_t>(parameterA) };
    return send(*tower, report, sizeof report);
}

int TowerLibrary::InitIOStatus(int device, const std::array<int, TowerPositions> &kindArguments)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    Kinds kinds {};
    for (int p = 0; p < TowerPositions; ++p)
        kinds[p] = static_cast<uint8_t>(kindArguments[p]);
    // The siren drives its own output and the two after it.
    for (int p = 0; p < TowerPositions; ++p) {
        // If any check fails, the tower's stored kinds and sound position stay as they were,
        // because nothing is assigned until all checks pass.
        if (kinds[p] != KindSiren)
            continue;
        // p is zero-based, so this rejects a siren at position 4 or 5.
        if (p + 1 >= 4)
            return result::SirenPosition;
        if (kinds[p + 1] != 0 && kinds[p + 2] != 0)
            return result::SirenOverlap;
    }
    uint8_t soundPosition = 0;
    // The loop runs to the end, so the last sound kind wins: buzzers at positions 2 and 4 give
    // sound position 4.
    for (int p = 0; p < TowerPositions; ++p)
        if (isSoundKind(kinds[p]))
            soundPosition = static_cast<uint8_t>(p + 1);
    tower->kinds = kinds;
    tower->soundPosition = soundPosition;
    return result::Done;
}

int TowerLibrary::ActiveExternalSiren(int device, int flags)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    const int position = tower->soundPosition;
    if (position < 1)
        return result::NoSiren;
    if (position > 3)
        return result::SirenPosition;
    if (tower->kinds[position - 1] != KindSiren)
        return result::NoSiren;

    const uint8_t bit = static_cast<uint8_t>(1u << (position - 1));
    // Only the low byte of flags decides on or off, so 0x100 counts as off and 1 as on.
    tower->outputState = (flags & 0xFF) >= 1 ? (tower->outputState | bit) : (tower->outputState & ~bit);
    Levels levels = levelsFor(tower->outputState, tower->kinds, tower->soundPosition);
    for (int k = 0; k < 3; ++k)
        levels[position - 1 + k] = 0;
    const int first = sendLevels(*tower, levels);
    // A first result other than NoDevice is not returned; the call goes on and reports only the
    // second send.
    if (first == result::NoDevice)
        return first;
    // The pause runs with the lock held, so every other call waits through it.
    transport_->wait(sirenPauseMs);
    for (int k = 0; k < 3; ++k)
        levels[position - 1 + k] = (flags & (1 << k)) ? 255 : 0;
    return sendLevels(*tower, rotatedForVariant(levels, tower->variant));
}

int TowerLibrary::SetBuzzerPosition(int device, int position)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    if (position < 1 || position > TowerPositions)
        return result::BadPosition;
    tower->soundPosition = static_cast<uint8_t>(position);
    return result::Done;
}

int TowerLibrary::GetDeviceSerial(int device, int *a, int *b, int *c)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    Reply reply;
    const int read = query(*tower, 'K', reply);
    // The outputs are written only when a reply came; otherwise they keep the caller's values.
    if (read == result::Ok) {
        if (a)
            *a = reply[0];
        if (b)
            *b = reply[1];
        if (c)
            *c = reply[2] * 65536 + reply[3] * 256 + reply[4];
    }
    return read;
}

int TowerLibrary::GetFirmwareVersion(int device, int *major, int *minor, int *release)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    Reply reply;
    const int read = query(*tower, 'v', reply);
    if (read == result::Ok) {
        // Each byte is read as signed, so 0xFF gives -1.
        if (major)
            *major = static_cast<int8_t>(reply[0]);
        if (minor)
            *minor = static_cast<int8_t>(reply[1]);
        if (release)
            *release = static_cast<int8_t>(reply[2]);
    }
    return read;
}

int TowerLibrary::GetIOStatus(int device, int *mask)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    Reply reply;
    const int read = query(*tower, 'Q', reply);
    int inputs = 0;
    if (read == result::Ok)
        for (int p = 1; p <= TowerPositions; ++p)
            if (static_cast<int8_t>(reply[inputReplyByte(p, tower->variant)]) > 0)
                inputs |= 1 << (p - 1);
    // The mask is written even without a reply, as 0.
    if (mask)
        *mask = inputs;
    return read;
}

int TowerLibrary::GetSingleIO(int device, int position, int *state)
{
    const std::lock_guard lock(mutex_);
    Tower *tower = connected(device);
    if (!tower)
        return result::NoDevice;
    if (position < 1 || position > TowerPositions)
        return result::BadPosition;
    Reply reply;
    const int read = query(*tower, 'Q', reply);
    // The state is written even when the query fails, as 0.
    if (state)
        *state
            = read == result::Ok && static_cast<int8_t>(reply[inputReplyByte(position, tower->variant)]) > 0;
    return read;
}

} // namespace sigtower
