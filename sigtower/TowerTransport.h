#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sigtower
{

// Largest report the library handles (the kernel's HID buffer size).
constexpr int MaxReportLength = 4096;

// One opened tower. Report lengths include the report id byte, as the HID capabilities give them.
class TowerPort
{
public:
    virtual ~TowerPort() = default;
    virtual int inputReportLength() const = 0;
    virtual int outputReportLength() const = 0;
    // Writes one whole output report (report id first). False when the write failed.
    virtual bool write(const uint8_t *report, size_t length) = 0;
    // Reads one input report (report id first) into `report`, waiting at most `timeoutMs`.
    // Returns the bytes read, 0 when none came, -1 when the read failed.
    virtual int read(uint8_t *report, size_t capacity, int timeoutMs) = 0;
    // Gives up the write side after a failed write.
    virtual void closeWrite() = 0;
};

// Where towers come from: the HID devices of the machine, or simulated ones.
class TowerTransport
{
public:
    virtual ~TowerTransport() = default;
    // Opens every tower present, at most `maximum`, in a stable order.
    virtual std::vector<std::unique_ptr<TowerPort>> findTowers(int maximum) = 0;
    // Towers the last search found but could not open for use, one reason each (e.g. a report
    // descriptor that cannot be read).
    virtual std::vector<std::string> leftOut() const = 0;
    // The pause between the two reports of the external siren.
    virtual void wait(int milliseconds) = 0;
};

} // namespace sigtower
