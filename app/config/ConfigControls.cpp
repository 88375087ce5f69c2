#include "ConfigControls.h"

#include "LanguageSource.h"

#include <array>

namespace tintor
{

namespace
{

using K = ControlKind;

constexpr ConfigControl kControls[] = {
    // Press configuration: system and connection.
    { "cbMk", K::List, "Measuring Heads", "1|2|3|4" },
    { "cbV", K::List, "Colors", "4|6|8|10" },
    { "cbPressType", K::List, "Press Type", "Cylinder|Linear" },
    { "cbDirection", K::List, "Direction", "Clockwise|Counter Clockwise" },
    { "cbSystem", K::Check, "Print System Connected" },
    { "CheckSerial", K::Check, "Active" },
    { "CheckEthernet", K::Check, "Active" },
    { "CheckOPC", K::Check, "Active" },
    { "cbComPort", K::List, "Port", "COM 1|COM 2|COM 3|COM 4|COM 5|COM 6|COM 7|COM 8" },
    { "cbBaud", K::List, "Baud", "9600|14400|19200|38400|57600|115200" },
    { "eReadTag", K::Edit, "Tag" },
    { "eIP", K::Edit, "IP Address" },
    { "eSlot", K::Edit, "Slot" },
    { "eLogixTime", K::Edit, "Polling (ms)" },
    { "eQty", K::Edit, "Quantity" },
    // General, Anilox, Cylinder, Viscosity.
    { "eSendTime", K::Edit, "Send Time Min. (ms)" },
    { "checkDensOnly", K::Check, "Densities Only" },
    { "rgSolid", K::List, "Data Selection", "All Patches|Ink" },
    { "eAniloxLength", K::Edit, "Length (mm)" },
    { "eAniloxDelta", K::Edit, "Delta" },
    { "CheckAnilox", K::Check, "Active" },
    { "eCylinderLength", K::Edit, "Length (mm)" },
    { "eCylinderDelta", K::Edit, "Delta" },
    { "CheckCylinder", K::Check, "Active" },
    { "eViscLength", K::Edit, "Length (mm)" },
    { "eViscMin", K::Edit, "Min." },
    { "eViscMax", K::Edit, "Max." },
    { "eViscDelta", K::Edit, "Delta" },
    { "CheckVisc", K::Check, "Active" },
    // Measurement.
    { "eMaxColorDelta", K::Edit, "Equal Color (max dE)" },
    { "eCheckBlack", K::Edit, "Black range" },
    { "eScanTime", K::Edit, "Scan Time (ms)" },
    { "eScantimeout", K::Edit, "Scan Timeout (ms)" },
    { "cbWaveRange", K::List, "Wave Range (nm)", "0|10|20|30|40|50" },
    // Miscellaneous.
    { "eMaxMemo", K::Edit, "Max. Memo Lines" },
    { "eUpdateInterval", K::Edit, "Update Interval (ms)" },
    { "eMaxColBuf", K::Edit, "Max. Color Buffer" },
    { "eCustomer", K::Edit, "Customer" },
    { "eCont", K::Edit, "Continue Timeout (s)" },
    { "eMinLength", K::Edit, "Min. Field length (pixel)" },
    { "eDev", K::Edit, "Resize Chart Count" },
    { "eStop", K::Edit, "Machine Stop Timeout (s)" },
    { "eMaxDevCount", K::Edit, "Act. Deviation Count" },
    { "seKeybSize", K::Edit, "Size (%)" },
    { "eErrRep", K::Edit, "Error Rep. Time Min. (s)" },
    { "cbShutdown", K::Check, "Shutdown" },
    { "cbShowStrips", K::Check, "Show Strips" },
    { "cbShowLoad", K::Check, "Show Load" },
    { "cbTouchScreen", K::Check, "Touch Screen" },
    { "cbShowDE", K::Check, "Show dE" },
    { "cbLampSound", K::Check, "Lamp Sound" },
    { "cbLampOn", K::Check, "Lamp ON" },
    { "cbCheckHeads", K::Check, "Check heads status" },
    { "cbRawDensity", K::Check, "Raw density" },
    { "CheckStart", K::Check, "Start Program" },
    { "eDirPrg", K::Edit, "Program" },
    // Database.
    { "eDBDirectory", K::Edit, "Data directory" },
    { "eDbDataDir", K::Edit, "Measurements directory" },
    { "eDbStripDir", K::Edit, "Strips directory" },
    { "eLabMemo1", K::Edit, "Memo 1" },
    { "eLabMemo2", K::Edit, "Memo 2" },
    { "eLabMemo3", K::Edit, "Memo 3" },
    { "eLabMemo4", K::Edit, "Memo 4" },
    { "eLabMemo5", K::Edit, "Memo 5" },
    { "cbMemo1", K::Check, "Memo 1" },
    { "cbMemo2", K::Check, "Memo 2" },
    { "cbMemo3", K::Check, "Memo 3" },
    { "cbMemo4", K::Check, "Memo 4" },
    { "cbMemo5", K::Check, "Memo 5" },
    // Look & Feel.
    { "cbUpper", K::Check, "Uppercase" },
    { "cbUnit", K::List, "Length unit", "mm|inch" },
    { "cbPreAlarm", K::Check, "Show Prealarm" },
    { "cbDiffUnit", K::List, "Density Diff. unit", "Density * 100|Density" },
    { "cbAlarms", K::Check, "Alarms" },
    { "cbEvents", K::Check, "Events" },
    { "cbSettings", K::Check, "Settings" },
    { "cbShowReport", K::Check, "Show Report" },
    { "MemoPrint", K::Edit, "Report header" },
    { "cbLang", K::List, "Language", "English|Deutsch|Français|Italiano|Espanol" },
    { "rgJobSelection", K::List, "Job selection", "All|Selected" },
};

} // namespace

std::span<const ConfigControl> configControls()
{
    return kControls;
}

const ConfigControl *findConfigControl(const QString &name)
{
    for (const ConfigControl &control : kControls)
        if (name == QLatin1String(control.name))
            return &control;
    return nullptr;
}

QStringList controlEntries(const ConfigControl &control)
{
    if (!control.entries)
        return {};
    return QString::fromUtf8(control.entries).split(QLatin1Char('|'));
}

QStringList directionEntries(int pressType)
{
    if (pressType == 1)
        return { QStringLiteral("Left-Right"), QStringLiteral("Right-Left") };
    return { QStringLiteral("Clockwise"), QStringLiteral("Counter Clockwise") };
}

QStringList languageEntries()
{
    return controlEntries(*findConfigControl(QStringLiteral("cbLang")));
}

int languageCode(int position)
{
    constexpr int count = static_cast<int>(languageCodes.size());
    return position >= 0 && position < count ? languageCodes[static_cast<size_t>(position)] : 1;
}

int languagePosition(int code)
{
    for (int position = 0; position < static_cast<int>(languageCodes.size()); ++position)
        if (languageCode(position) == code)
            return position;
    return 0;
}

} // namespace tintor
