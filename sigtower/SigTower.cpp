// libsigtower: the exported functions. Everything else in the library stays hidden.
#include "sigtower.h"

#include "HexFileCopy.h"
#include "HidrawTransport.h"
#include "SimulatedTransport.h"
#include "TowerLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace sigtower;

namespace
{

// Destroyed when the library is unloaded, which closes every tower as UsbTerminate does.
TowerLibrary &library()
{
    // A function-local static is built on the first exported call and destroyed when the library
    // is unloaded, so no set-up call is needed first.
    static TowerLibrary instance;
    return instance;
}

// SIGTOWER_SIMULATE replaces the HID scan by simulated towers (tests, demo, technicians).
std::unique_ptr<TowerTransport> transportFromEnvironment()
{
    // simulationSettings gives an empty result only when SIGTOWER_SIMULATE is unset, and the other
    // three variables then play no part.
    const auto simulation
        = simulationSettings(std::getenv("SIGTOWER_SIMULATE"), std::getenv("SIGTOWER_SIMULATE_LOG"),
            std::getenv("SIGTOWER_SIMULATE_UNPLUG_AFTER"), std::getenv("SIGTOWER_SIMULATE_UNREADABLE"));
    if (simulation)
        return std::make_unique<SimulatedTransport>(*simulation);
    return std::make_unique<HidrawTransport>();
}

} // namespace

extern "C" {

int SetUsbDevice(void)
{
    // The environment is read again on every call, so a new search can switch between hardware and
    // simulation.
    return library().SetUsbDevice(transportFromEnvironment());
}

int UsbSearchProblem(char *text, int size)
{
    const std::vector<std::string> leftOut = library().leftOut();
    if (text && size > 0) {
        const std::string first = leftOut.empty() ? std::string() : leftOut.front();
        // One byte is kept for the terminator: with size 10 at most 9 characters are copied. When
        // no tower was left out, text becomes an empty string.
        const size_t length = std::min(first.size(), static_cast<size_t>(size - 1));
        std::memcpy(text, first.data(), length);
        text[length] = '\0';
    }
    // The count is returned whether or not a buffer was given, so a caller can pass null to learn
    // only how many towers were left out.
    return static_cast<int>(leftOut.size());
}

int UsbTerminate(void)
{
    return library().UsbTerminate();
}

int UsbSendData(int device, const unsigned char *data, int length, int)
{
    return library().UsbSendData(device, data, length);
}

int UsbGetData(int device, unsigned char *buffer, int size)
{
    return library().UsbGetData(device, buffer, size);
}

int UsbKeepAlive(const char *)
{
    return 0;
}

// Shares UsbKeepAlive's body through an alias, so both entry points ignore their argument and
// return 0.
int UsbAbort(const char *) __attribute__((alias("UsbKeepAlive")));

int UsbCopyHexFile(const char *source, const char *target, int maximumPairs)
{
    return copyHexFile(source, target, maximumPairs);
}

int SetIOStatus(int device, int mask)
{
    return library().SetIOStatus(device, mask);
}

int SetSingleIO(int device, int position, int on)
{
    return library().SetSingleIO(device, position, on);
}

int ActiveFreqBuzzer(int device, int parameterA, int parameterB)
{
    return library().ActiveFreqBuzzer(device, parameterA, parameterB);
}

int InitIOStatus(int device, int kind1, int kind2, int kind3, int kind4, int kind5)
{
    return library().InitIOStatus(device, { kind1, kind2, kind3, kind4, kind5 });
}

int ActiveExternalSiren(int device, int flags)
{
    return library().ActiveExternalSiren(device, flags);
}

int SetBuzzerPosition(int device, int position)
{
    return library().SetBuzzerPosition(device, position);
}

int GetDeviceSerial(int device, int *a, int *b, int *c)
{
    return library().GetDeviceSerial(device, a, b, c);
}

int GetFirmwareVersion(int device, int *major, int *minor, int *release)
{
    return library().GetFirmwareVersion(device, major, minor, release);
}

int GetIOStatus(int device, int *mask)
{
    return library().GetIOStatus(device, mask);
}

int GetLibVersion(int *major, int *minor)
{
    // Either pointer may be null; only the given ones are written.
    if (major)
        *major = 1;
    if (minor)
        *minor = 0;
    return 0;
}

int GetSingleIO(int device, int position, int *state)
{
    return library().GetSingleIO(device, position, state);
}

} // extern "C"
