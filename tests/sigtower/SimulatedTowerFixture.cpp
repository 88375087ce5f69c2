/*
 * Drives the library's simulated towers through environment variables and reads back what they
 * were sent. plugIn sets SIGTOWER_SIMULATE, a log path inside the fixture's temporary directory
 * and the optional unplug and unreadable settings, then runs SetUsbDevice, so every variable is in
 * place before the search reads it. The simulated towers log each output report as one line, a
 * device number followed by hex bytes. reports parses that file, and the filtered overload and
 * lastLevels build on it. The destructor empties the device table and clears every variable, so
 * the next test starts with no towers.
 */
#include "SimulatedTowerFixture.h"

#include "sigtower.h"

#include <QFile>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sigtower::test
{

SimulatedTowers::SimulatedTowers() = default;

SimulatedTowers::~SimulatedTowers()
{
    // UsbTerminate runs before the variables are cleared, so no tower found under this fixture's
    // settings outlives it.
    UsbTerminate();
    unsetenv("SIGTOWER_SIMULATE");
    unsetenv("SIGTOWER_SIMULATE_LOG");
    unsetenv("SIGTOWER_SIMULATE_UNPLUG_AFTER");
    unsetenv("SIGTOWER_SIMULATE_UNREADABLE");
}

std::string SimulatedTowers::logPath() const
{
    return dir_.filePath(QStringLiteral("tower.log")).toStdString();
}

int SimulatedTowers::plugIn(const std::string &simulate, long unplugAfter, int unreadable)
{
    // A value of zero or less unsets the variable, so an earlier call's unreadable tower does not
    // carry over into this search.
    if (unreadable > 0)
        setenv("SIGTOWER_SIMULATE_UNREADABLE", std::to_string(unreadable).c_str(), 1);
    else
        unsetenv("SIGTOWER_SIMULATE_UNREADABLE");
    setenv("SIGTOWER_SIMULATE", simulate.c_str(), 1);
    setenv("SIGTOWER_SIMULATE_LOG", logPath().c_str(), 1);
    if (unplugAfter > 0)
        setenv("SIGTOWER_SIMULATE_UNPLUG_AFTER", std::to_string(unplugAfter).c_str(), 1);
    else
        unsetenv("SIGTOWER_SIMULATE_UNPLUG_AFTER");
    return SetUsbDevice();
}

std::vector<LoggedReport> SimulatedTowers::reports() const
{
    std::vector<LoggedReport> result;
    // A missing log, because nothing was written yet or clearLog removed it, opens as a failed
    // stream, and the loop then returns an empty vector.
    std::ifstream in(logPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LoggedReport report;
        fields >> report.device;
        std::string hex;
        // Every token after the device number is parsed as hex, so a line "1 00 4e 64" gives
        // device 1 and bytes {0x00, 0x4E, 0x64}.
        while (fields >> hex)
            report.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        result.push_back(report);
    }
    return result;
}

std::vector<LoggedReport> SimulatedTowers::reports(char command) const
{
    std::vector<LoggedReport> result;
    // Byte 0 is the report id and byte 1 the command letter, so reports with fewer than two bytes
    // never match.
    for (const LoggedReport &report : reports())
        if (report.bytes.size() > 1 && report.bytes[1] == static_cast<uint8_t>(command))
            result.push_back(report);
    return result;
}

std::array<int, 5> SimulatedTowers::lastLevels(int device) const
{
    // Each matching report overwrites the array, so the last one wins. If the device has no 'N'
    // report, every slot stays -1.
    std::array<int, 5> levels { -1, -1, -1, -1, -1 };
    for (const LoggedReport &report : reports('N'))
        if (report.device == device)
            for (int k = 0; k < 5; ++k)
                levels[k] = report.bytes[2 + k];
    return levels;
}

void SimulatedTowers::clearLog() const
{
    QFile::remove(QString::fromStdString(logPath()));
}

} // namespace sigtower::test
