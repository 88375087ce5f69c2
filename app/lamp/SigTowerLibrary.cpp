/*
 * Loads the signal-tower shared library and binds its entry points to the public function
 * pointers. A file name given at construction is the only one tried; without one, Load tries
 * libsigtower.so beside the application, then "sigtower" through QLibrary's own search. A library
 * lacking any required symbol is unloaded again with every pointer nulled, so callers see all
 * required entry points or none. Unload, also run by the destructor, clears the pointers before
 * releasing the library.
 */
#include "SigTowerLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tintor
{

namespace
{

template <typename Proc> bool resolveInto(QLibrary &library, const char *name, Proc &target)
{
    // A missing symbol resolves to null, so the target is nulled too.
    target = reinterpret_cast<Proc>(library.resolve(name));
    return target != nullptr;
}

} // namespace

SigTowerLibrary::SigTowerLibrary(QString fileName)
    : fileName_(std::move(fileName))
{
}

SigTowerLibrary::~SigTowerLibrary()
{
    Unload();
}

QString SigTowerLibrary::fileNameFromEnvironment()
{
    return qEnvironmentVariable("TINTOR_SIGTOWER_LIBRARY");
}

bool SigTowerLibrary::Load()
{
    // Repeated calls keep the library already loaded.
    if (loaded_)
        return true;
    if (!fileName_.isEmpty())
        return loadFrom(fileName_);
    // applicationDirPath needs an application object, so without one only the library search is
    // tried.
    if (QCoreApplication::instance()) {
        const QString beside
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libsigtower.so"));
        if (QFileInfo::exists(beside) && loadFrom(beside))
            return true;
    }
    return loadFrom(QStringLiteral("sigtower"));
}

bool SigTowerLibrary::loadFrom(const QString &file)
{
    library_.setFileName(file);
    if (!library_.load())
        return false;
    if (!resolve()) {
        // resolve may have set some pointers before a symbol was missing.
        forgetEntryPoints();
        library_.unload();
        return false;
    }
    loaded_ = true;
    return true;
}

bool SigTowerLibrary::resolve()
{
    bool all = true;
    // &= rather than && so every symbol is resolved even after one fails.
    all &= resolveInto(library_, "UsbSendData", UsbSendData);
    all &= resolveInto(library_, "SetUsbDevice", SetUsbDevice);
    all &= resolveInto(library_, "InitIOStatus", InitIOStatus);
    all &= resolveInto(library_, "SetIOStatus", SetIOStatus);
    all &= resolveInto(library_, "SetSingleIO", SetSingleIO);
    all &= resolveInto(library_, "ActiveExternalSiren", ActiveExternalSiren);
    all &= resolveInto(library_, "ActiveFreqBuzzer", ActiveFreqBuzzer);
    all &= resolveInto(library_, "GetDeviceSerial", GetDeviceSerial);
    all &= resolveInto(library_, "GetFirmwareVersion", GetFirmwareVersion);
    all &= resolveInto(library_, "GetIOStatus", GetIOStatus);
    all &= resolveInto(library_, "GetLibVersion", GetLibVersion);
    all &= resolveInto(library_, "GetSingleIO", GetSingleIO);
    // Optional: an older library does not say why it left a tower out.
    resolveInto(library_, "UsbSearchProblem", UsbSearchProblem);
    return all;
}

void SigTowerLibrary::forgetEntryPoints()
{
    UsbSendData = nullptr;
    SetUsbDevice = nullptr;
    InitIOStatus = nullptr;
    SetIOStatus = nullptr;
    SetSingleIO = nullptr;
    ActiveExternalSiren = nullptr;
    ActiveFreqBuzzer = nullptr;
    GetDeviceSerial = nullptr;
    GetFirmwareVersion = nullptr;
    GetIOStatus = nullptr;
    GetLibVersion = nullptr;
    GetSingleIO = nullptr;
    UsbSearchProblem = nullptr;
}

void SigTowerLibrary::Unload()
{
    if (!loaded_)
        return;
    // Cleared first so no pointer is left into the released library.
    forgetEntryPoints();
    library_.unload();
    loaded_ = false;
}

} // namespace tintor
