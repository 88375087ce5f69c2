/*
 * Turns the stored head-port settings into a backend choice and builds the matching device. load
 * gives TINTOR_HEAD_DEVICE priority over the stored keys, maps the stored number to a backend and
 * splits the path list. save writes both keys back, and makeDevice builds a TtyHeadPort or an
 * FtdiHeadPort from the result.
 */
#include "HeadPortSettings.h"

#include "FtdiHeadPort.h"
#include "Settings.h"
#include "TtyHeadPort.h"

namespace tintor
{

namespace
{
const QString BackendName = QStringLiteral("HeadPort");
const QString DeviceName = QStringLiteral("HeadPortDevice");
} // namespace

HeadPortSettings HeadPortSettings::load(const Settings &settings)
{
    HeadPortSettings result;
    // Once the variable is set, the stored keys are not read at all; its value becomes the only
    // path.
    if (qEnvironmentVariableIsSet("TINTOR_HEAD_DEVICE")) {
        result.backend = Backend::PseudoTerminal;
        result.devicePaths = { qEnvironmentVariable("TINTOR_HEAD_DEVICE") };
        return result;
    }
    const int backend = settings.number(BackendName, 0);
    // Any stored number other than 1 or 2 means the FTDI converter.
    result.backend = backend == 1 ? Backend::SerialDevice
        : backend == 2            ? Backend::PseudoTerminal
                                  : Backend::UsbFtdi;
    // "/dev/ttyUSB0; /dev/ttyUSB1;" gives two paths. The empty part after the last ';' is skipped,
    // and the spaces are trimmed below.
    result.devicePaths = settings.text(DeviceName).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &path : result.devicePaths)
        path = path.trimmed();
    // Only a serial device gets a default path. A pseudo-terminal with no paths lists zero
    // devices.
    if (result.backend == Backend::SerialDevice && result.devicePaths.isEmpty())
        result.devicePaths = { QStringLiteral("/dev/ttyUSB0") };
    return result;
}

bool HeadPortSettings::save(Settings &settings) const
{
    // The device key is written only if the backend key succeeded. The result is true only when
    // both writes succeed.
    return settings.setNumber(BackendName, static_cast<int>(backend)).ok
        && settings.setText(DeviceName, devicePaths.join(QLatin1Char(';'))).ok;
}

std::unique_ptr<HeadPortDevice> HeadPortSettings::makeDevice() const
{
    switch (backend) {
    case Backend::SerialDevice:
        return std::make_unique<TtyHeadPort>(TtyHeadPort::Kind::SerialDevice, devicePaths);
    case Backend::PseudoTerminal:
        return std::make_unique<TtyHeadPort>(TtyHeadPort::Kind::PseudoTerminal, devicePaths);
    case Backend::UsbFtdi:
        break;
    }
    return std::make_unique<FtdiHeadPort>();
}

} // namespace tintor
