#pragma once

#include "LevelTable.h"
#include "TowerTransport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sigtower
{

constexpr int MaxTowers = 20;

// Result codes of the exported functions.
namespace result
{
constexpr int Done = 0; // success of the set-up calls; reads: no reply
constexpr int Ok = 1;
constexpr int BadPosition = 5;
constexpr int SirenPosition = 6;
constexpr int SirenOverlap = 7;
constexpr int NoSiren = 8;
constexpr int NoFreqBuzzer = 9;
constexpr int NoDevice = 100;
} // namespace result

// The device table and every operation on it; the exported C functions forward here. The
// transport is given to SetUsbDevice, so tests run the same rules on towers of their own.
// Calls may come from several threads: one lock serialises them, so a call waits for the one
// running (the external siren's pause included) and then runs as it would alone.
class TowerLibrary
{
public:
    TowerLibrary() = default;
    ~TowerLibrary();
    TowerLibrary(const TowerLibrary &) = delete;
    TowerLibrary &operator=(const TowerLibrary &) = delete;

    int SetUsbDevice(std::unique_ptr<TowerTransport> transport);
    int UsbTerminate();
    int UsbSendData(int device, const uint8_t *data, int length);
    int UsbGetData(int device, uint8_t *buffer, int size);
    int SetIOStatus(int device, int mask);
    int SetSingleIO(int device, int position, int on);
    int ActiveFreqBuzzer(int device, int parameterA, int parameterB);
    int InitIOStatus(int device, const std::array<int, TowerPositions> &kinds);
    int ActiveExternalSiren(int device, int flags);
    int SetBuzzerPosition(int device, int position);
    int GetDeviceSerial(int device, int *a, int *b, int *c);
    int GetFirmwareVersion(int device, int *major, int *minor, int *release);
    int GetIOStatus(int device, int *mask);
    int GetSingleIO(int device, int position, int *state);

    int towerCount() const;
    // Variant (1 or 2) of a tower, 0 when there is no such tower.
    int variant(int device) const;
    // Towers the last search found but left out, one reason each: the transport could not open
    // them, or their report descriptor gives no input or output report.
    std::vector<std::string> leftOut() const;

    // Pause between the siren's two reports.
    static constexpr int sirenPauseMs = 300;

private:
    struct Tower {
        std::unique_ptr<TowerPort> port;
        uint8_t outputState = 0;
        uint8_t soundPosition = 0;
        Kinds kinds {};
        uint8_t variant = 1;
        bool connected = false;
    };

    using Reply = std::array<uint8_t, MaxReportLength>;

    Tower *connected(int device);
    int send(Tower &tower, const uint8_t *data, int length);
    int sendLevels(Tower &tower, const Levels &levels);
    int getData(Tower &tower, uint8_t *buffer, int size);
    int query(Tower &tower, uint8_t command, Reply &reply);
    void clear();

    mutable std::mutex mutex_;
    std::unique_ptr<TowerTransport> transport_;
    std::array<Tower, MaxTowers> towers_;
    int count_ = 0;
    std::vector<std::string> leftOut_;
};

} // namespace sigtower
