#pragma once

#include "HeadPortDevice.h"

#include <QStringList>
#include <memory>

namespace tintor
{

class Settings;

// Which backend carries the head link, from the program key: "HeadPort" (0 the FTDI converter
// over USB, 1 a serial device node, 2 a pseudo-terminal of the head emulator) and
// "HeadPortDevice" (device paths, separated by ';', for 1 and 2). The environment variable
// TINTOR_HEAD_DEVICE, when set, chooses a pseudo-terminal at that path (demo and tests).
struct HeadPortSettings {
    enum class Backend { UsbFtdi = 0, SerialDevice = 1, PseudoTerminal = 2 };

    Backend backend = Backend::UsbFtdi;
    QStringList devicePaths;

    static HeadPortSettings load(const Settings &settings);
    bool save(Settings &settings) const;
    std::unique_ptr<HeadPortDevice> makeDevice() const;
};

} // namespace tintor
