#pragma once

#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sigtower::test
{

// One output report as the simulated tower logged it.
struct LoggedReport {
    int device = 0;
    std::vector<uint8_t> bytes; // report id first
};

// Simulated towers for one test: sets SIGTOWER_SIMULATE and its log, clears them afterwards.
class SimulatedTowers
{
public:
    SimulatedTowers();
    ~SimulatedTowers();

    // "N" or "N:2"; returns what SetUsbDevice found. `unreadable`: the tower of the bus whose
    // report descriptor cannot be read.
    int plugIn(const std::string &simulate, long unplugAfter = 0, int unreadable = 0);

    std::vector<LoggedReport> reports() const;
    // Reports of one command letter, in order.
    std::vector<LoggedReport> reports(char command) const;
    // The five levels of the last "N" report of a device.
    std::array<int, 5> lastLevels(int device = 1) const;
    void clearLog() const;

    std::string logPath() const;

private:
    QTemporaryDir dir_;
};

} // namespace sigtower::test
