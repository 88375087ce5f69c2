#pragma once

#include "TowerTransport.h"

#include <optional>
#include <string>

namespace sigtower
{

// What the SIGTOWER_SIMULATE* variables ask for.
struct SimulationSettings {
    int towers = 0;
    int variant = 1;
    std::string logFile; // empty: no log
    long unplugAfter = 0; // 0: never
    int unreadable = 0; // the tower whose report descriptor cannot be read; 0: none
};

// Reads "N" or "N:2" (towers, variant), the log file, "K" (the K-th write fails) and "U" (the
// U-th tower's report descriptor cannot be read). Empty when simulation is off (SIGTOWER_SIMULATE
// unset); a value that is not understood simulates no tower.
std::optional<SimulationSettings> simulationSettings(
    const char *simulate, const char *logFile, const char *unplugAfter, const char *unreadable = nullptr);

// Simulated towers with 9-byte input and output reports. Every output report is appended to the
// log as "<device> <hex bytes>"; queries get fixed replies:
//   "M": first byte '1' (variant 1) or 0x02 (variant 2)
//   "K": 0x53, device number, 0x01, 0x02, 0x03   (serial 83, device, 66051)
//   "v": 2, 1, 7                                   (firmware 2.1.7)
//   "Q": 0x00, 0x01, 0x00, 0x05, 0xFF, 0x00      (inputs 1 and 3 on for variant 1; 2 and 4 for 2)
// The pause of the siren is not waited through. A tower whose descriptor cannot be read is left
// out of the search with its reason, as the HID search leaves it out.
class SimulatedTransport final : public TowerTransport
{
public:
    explicit SimulatedTransport(SimulationSettings settings);
    std::vector<std::unique_ptr<TowerPort>> findTowers(int maximum) override;
    std::vector<std::string> leftOut() const override { return leftOut_; }
    void wait(int) override { }

    static constexpr int reportLength = 9;

private:
    friend class SimulatedTower;
    bool countWrite(); // false for the write that unplugs the tower
    void log(int device, const uint8_t *report, size_t length) const;

    SimulationSettings settings_;
    long writes_ = 0;
    std::vector<std::string> leftOut_;
};

} // namespace sigtower
