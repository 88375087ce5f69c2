#pragma once

#include "sigtower/sigtower.h"

#include <QLibrary>
#include <QString>

namespace tintor
{

// The signal-lamp library, loaded at run time: the program runs the same without it. Searched
// as "libsigtower.so" in the program's own folder first, then through the system's library
// search; a file name given here (TINTOR_SIGTOWER_LIBRARY) is the only place tried instead.
class SigTowerLibrary
{
public:
    explicit SigTowerLibrary(QString fileName = {});
    ~SigTowerLibrary();
    SigTowerLibrary(const SigTowerLibrary &) = delete;
    SigTowerLibrary &operator=(const SigTowerLibrary &) = delete;

    // The file named by TINTOR_SIGTOWER_LIBRARY, empty for the usual search.
    static QString fileNameFromEnvironment();

    // Loads the library and resolves its twelve entry points; false when it is missing or lacks
    // one of them (then nothing stays loaded).
    bool Load();
    void Unload();
    bool loaded() const { return loaded_; }
    // The file that was loaded.
    QString loadedFile() const { return loaded_ ? library_.fileName() : QString(); }

    UsbSendDataProc UsbSendData = nullptr;
    SetUsbDeviceProc SetUsbDevice = nullptr;
    InitIOStatusProc InitIOStatus = nullptr;
    SetIOStatusProc SetIOStatus = nullptr;
    SetSingleIOProc SetSingleIO = nullptr;
    ActiveExternalSirenProc ActiveExternalSiren = nullptr;
    ActiveFreqBuzzerProc ActiveFreqBuzzer = nullptr;
    GetDeviceSerialProc GetDeviceSerial = nullptr;
    GetFirmwareVersionProc GetFirmwareVersion = nullptr;
    GetIOStatusProc GetIOStatus = nullptr;
    GetLibVersionProc GetLibVersion = nullptr;
    GetSingleIOProc GetSingleIO = nullptr;
    // Not among the twelve: null when the library does not offer it.
    UsbSearchProblemProc UsbSearchProblem = nullptr;

private:
    bool loadFrom(const QString &file);
    bool resolve();
    void forgetEntryPoints();

    QString fileName_;
    QLibrary library_;
    bool loaded_ = false;
};

} // namespace tintor
