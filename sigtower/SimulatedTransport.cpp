/*
 * Simulates signal towers from the SIGTOWER_SIMULATE* settings. simulationSettings turns the
 * variable strings into SimulationSettings, and findTowers hands out one SimulatedTower per
 * requested tower, skipping the one marked unreadable. Every tower logs its output reports through
 * the shared transport, which counts writes across all towers so the configured one fails. Each
 * query command queues one fixed reply, and read hands the replies back one per call.
 */
#include "SimulatedTransport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace sigtower
{

namespace
{

// Accepts only a complete decimal number. Null, empty text, trailing characters such as "3x", or a
// value out of long's range all give false.
bool parseWhole(const char *text, long &value)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

} // namespace

std::optional<SimulationSettings> simulationSettings(
    const char *simulate, const char *logFile, const char *unplugAfter, const char *unreadable)
{
    if (!simulate)
        return std::nullopt;
    SimulationSettings settings;
    std::string text(simulate);
    const size_t colon = text.find(':');
    long towers = 0;
    long variant = 1;
    // With no colon, substr(0, npos) takes the whole text, so "3" gives three towers of variant 1
    // and "3:2" three of variant 2. Text such as "3:4" or "-1" leaves zero towers.
    const bool towersOk = parseWhole(text.substr(0, colon).c_str(), towers);
    const bool variantOk = colon == std::string::npos || parseWhole(text.substr(colon + 1).c_str(), variant);
    if (towersOk && variantOk && towers >= 0 && (variant == 1 || variant == 2)) {
        settings.towers = static_cast<int>(std::min<long>(towers, 1000));
        settings.variant = static_cast<int>(variant);
    }
    if (logFile)
        settings.logFile = logFile;
    long after = 0;
    if (parseWhole(unplugAfter, after) && after > 0)
        settings.unplugAfter = after;
    long tower = 0;
    if (parseWhole(unreadable, tower) && tower > 0 && tower <= 1000)
        settings.unreadable = static_cast<int>(tower);
    return settings;
}

class SimulatedTower final : public TowerPort
{
public:
    SimulatedTower(SimulatedTransport &bus, int device, int variant)
        : bus_(bus)
        , device_(device)
        , variant_(variant)
    {
    }

    int inputReportLength() const override { return SimulatedTransport::reportLength; }
    int outputReportLength() const override { return SimulatedTransport::reportLength; }

    bool write(const uint8_t *report, size_t length) override
    {
        // Once unplugged, or after closeWrite, every write fails without being counted or logged.
        if (unplugged_ || !writable_)
            return false;
        if (!bus_.countWrite()) {
            unplugged_ = true;
            return false;
        }
        bus_.log(device_, report, length);
        // Byte 0 is the report id, so byte 1 is the command that selects the reply.
        if (length >= 2)
            answer(report[1]);
        return true;
    }

    int read(uint8_t *report, size_t capacity, int) override
    {
        if (unplugged_)
            return -1;
        // The timeout is ignored: with nothing queued the read returns at once, so getData runs
        // through its polls without delay.
        if (replies_.empty())
            return 0;
        const Report reply = replies_.front();
        replies_.pop_front();
        const size_t length = std::min(capacity, reply.size());
        std::memcpy(report, reply.data(), length);
        return static_cast<int>(length);
    }

    void closeWrite() override { writable_ = false; }

private:
    using Report = std::array<uint8_t, SimulatedTransport::reportLength>;

    void answer(uint8_t command)
    {
        Report reply {};
        switch (command) {
        case 'M':
            // Byte 0 of every reply stays 0 as the report id. The library strips it, so for
            // variant 2 it sees 0x02, which is below '0'.
            reply[1] = variant_ == 2 ? 0x02 : '1';
            break;
        case 'K':
            reply[1] = 0x53;
            reply[2] = static_cast<uint8_t>(device_);
            reply[3] = 0x01;
            reply[4] = 0x02;
            reply[5] = 0x03;
            break;
        case 'v':
            reply[1] = 2;
            reply[2] = 1;
            reply[3] = 7;
            break;
        case 'Q':
            reply[2] = 0x01;
            reply[4] = 0x05;
            reply[5] = 0xFF;
            break;
        default:
            return; // the other commands are not answered
        }
        replies_.push_back(reply);
    }

    SimulatedTransport &bus_;
    const int device_;
    const int variant_;
    bool unplugged_ = false;
    bool writable_ = true;
    std::deque<Report> replies_;
};

SimulatedTransport::SimulatedTransport(SimulationSettings settings)
    : settings_(std::move(settings))
{
}

std::vector<std::unique_ptr<TowerPort>> SimulatedTransport::findTowers(int maximum)
{
    std::vector<std::unique_ptr<TowerPort>> towers;
    leftOut_.clear();
    // Device numbers stay consecutive over the skipped tower. With three towers and the second
    // unreadable, buses 1 and 3 become devices 1 and 2.
    for (int bus = 1; bus <= settings_.towers && static_cast<int>(towers.size()) < maximum; ++bus) {
        if (bus == settings_.unreadable) {
            leftOut_.push_back("simulated tower " + std::to_string(bus)
                + ": report descriptor cannot be read (Permission denied)");
            continue;
        }
        const int device = static_cast<int>(towers.size()) + 1;
        towers.push_back(std::make_unique<SimulatedTower>(*this, device, settings_.variant));
    }
    return towers;
}

bool SimulatedTransport::countWrite()
{
    ++writes_;
    // Only the write whose running count equals unplugAfter fails. The counter is shared, so with
    // unplugAfter 3 the third write of any tower unplugs that tower alone.
    return settings_.unplugAfter == 0 || writes_ != settings_.unplugAfter;
}

void SimulatedTransport::log(int device, const uint8_t *report, size_t length) const
{
    if (settings_.logFile.empty())
        return;
    std::string line = std::to_string(device);
    char hex[4];
    for (size_t k = 0; k < length; ++k) {
        std::snprintf(hex, sizeof hex, " %02X", report[k]);
        line += hex;
    }
    line += '\n';
    // The file is opened for each line in append mode, with glibc's 'e' (close-on-exec) flag. If
    // it cannot be opened, the line is dropped.
    if (FILE *file = std::fopen(settings_.logFile.c_str(), "ae")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

} // namespace sigtower
