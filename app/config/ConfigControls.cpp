/*
 * Keeps one compile-time table with a row per configuration control, plus the lookups over it.
 * Each row holds the control's kind, caption, list entries, where it is stored, its program-key
 * name, default, accepted range and not-a-number message. The small constexpr builders fill the
 * storage fields for edit-field and program-key rows. The settings object walks the table to seed,
 * load and save values. The lookups search it by control name, split list entries on '|', and map
 * language list positions to language codes and back.
 */
#include "ConfigControls.h"

#include "LanguageSource.h"

#include <array>

namespace tintor
{

namespace
{

using K = ControlKind;

// An edit field stored under its own name: a text, or with a range a whole number that OK checks.
constexpr ConfigControl editField(const char *name, const char *caption)
{
    // With no range, OK stores any text, so plain text fields such as the tag, IP address and
    // customer use this form.
    return { name, K::Edit, caption, nullptr, SettingStore::EditField };
}
constexpr ConfigControl editField(
    const char *name, const char *caption, NumberRange range, int notNumberMessage = 0)
{
    // A nonzero notNumberMessage puts the row into the Miscellaneous check loop of the settings
    // object, which sorts those rows by this message number. With the default 0 the row is checked
    // only by range.
    return { name, K::Edit, caption, nullptr, SettingStore::EditField, nullptr, 0, range, notNumberMessage };
}

// A whole number of the program key with its default and range.
constexpr ConfigControl programNumber(const char *name, const char *caption, const char *key,
    int defaultValue, NumberRange range, int notNumberMessage = 0)
{
    // When the text is not a whole number, defaultValue is used, both when reading the value and
    // when OK resets the field.
    return { name, K::Edit, caption, nullptr, SettingStore::ProgramKey, key, defaultValue, range,
        notNumberMessage };
}

// A box stored as "1" or "0" in the program key (unticked when missing).
constexpr ConfigControl programFlag(const char *name, const char *caption, const char *key)
{
    // The flag has no range and a default of 0, so an unticked box is saved as "0".
    return { name, K::Check, caption, nullptr, SettingStore::ProgramKey, key };
}

// Names must be unique, because findConfigControl returns the first match. A List value is a
// position into its entries: for example, cbV position 2 is "8" and cbWaveRange position 3 is
// "30". The settings object loads edit fields and saves program-key flags in table order. Rows
// without a store fall to SettingStore::Model and are handled one by one by that object.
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
    editField("eReadTag", "Tag"),
    editField("eIP", "IP Address"),
    editField("eSlot", "Slot", { 0, 255 }),
    editField("eLogixTime", "Polling (ms)", { 1, 3600000 }),
    editField("eQty", "Quantity", { 1, 1000 }),
    // General, Anilox, Cylinder, Viscosity.
    editField("eSendTime", "Send Time Min. (ms)", { -2147483647, 3600000 }),
    programFlag("checkDensOnly", "Densities Only", "Densonly"),
    { "rgSolid", K::List, "Data Selection", "All Patches|Ink" },
    editField("eAniloxLength", "Length (mm)", { 1, 10000000 }),
    editField("eAniloxDelta", "Delta", { 0, 10000 }),
    { "CheckAnilox", K::Check, "Active" },
    editField("eCylinderLength", "Length (mm)", { 1, 10000000 }),
    editField("eCylinderDelta", "Delta", { 0, 10000 }),
    { "CheckCylinder", K::Check, "Active" },
    editField("eViscLength", "Length (mm)", { 1, 10000000 }),
    editField("eViscMin", "Min.", { 0, 255 }),
    editField("eViscMax", "Max.", { 0, 255 }),
    editField("eViscDelta", "Delta", { 0, 10000 }),
    { "CheckVisc", K::Check, "Active" },
    // Measurement.
    editField("eMaxColorDelta", "Equal Color (max dE)", { 0, 100 }),
    editField("eCheckBlack", "Black range", { 0, 100 }),
    editField("eScanTime", "Scan Time (ms)", { 0, 3600000 }),
    editField("eScantimeout", "Scan Timeout (ms)", { 0, 3600000 }),
    { "cbWaveRange", K::List, "Wave Range (nm)", "0|10|20|30|40|50" },
    // Miscellaneous.
    programNumber("eMaxMemo", "Max. Memo Lines", "Maxmemo", 100000, { 10, 10000000 }, 254),
    programNumber("eUpdateInterval", "Update Interval (ms)", "Updatetimer", 150, { 10, 10000 }, 253),
    editField("eMaxColBuf", "Max. Color Buffer", { 1, 100000 }, 255),
    editField("eCustomer", "Customer"),
    editField("eCont", "Continue Timeout (s)", { 0, 86400 }, 258),
    programNumber("eMinLength", "Min. Field length (pixel)", "Minlength", 20, { 1, 1000 }, 257),
    editField("eDev", "Resize Chart Count", { 1, 10000 }, 256),
    editField("eStop", "Machine Stop Timeout (s)", { 0, 86400 }, 259),
    editField("eMaxDevCount", "Act. Deviation Count", { 1, 10000 }, 261),
    programNumber("seKeybSize", "Size (%)", "Keybsize", 100, { 50, 100 }),
    editField("eErrRep", "Error Rep. Time Min. (s)", { 0, 86400 }, 260),
    programFlag("cbShutdown", "Shutdown", "Shutdown"),
    { "cbShowStrips", K::Check, "Show Strips" },
    programFlag("cbShowLoad", "Show Load", "Showextra"),
    { "cbTouchScreen", K::Check, "Touch Screen" },
    programFlag("cbShowDE", "Show dE", "ShowdeltaE"),
    programFlag("cbLampSound", "Lamp Sound", "LampSoundON"),
    programFlag("cbLampOn", "Lamp ON", "LampON"),
    programFlag("cbCheckHeads", "Check heads status", "CheckHeads"),
    { "cbRawDensity", K::Check, "Raw density" },
    programFlag("CheckStart", "Start Program", "Startprgfile"),
    editField("eDirPrg", "Program"),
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

// The span views the static array, so it and the row pointers taken from it stay valid for the
// whole run.
std::span<const ConfigControl> configControls()
{
    return kControls;
}

// Linear search that compares the QString with each Latin-1 name. An unknown name gives nullptr.
const ConfigControl *findConfigControl(const QString &name)
{
    for (const ConfigControl &control : kControls)
        if (name == QLatin1String(control.name))
            return &control;
    return nullptr;
}

// Gives nullopt both for an unknown control and for a row without a range, so callers then accept
// any whole number.
std::optional<NumberRange> numberRange(const QString &control)
{
    const ConfigControl *definition = findConfigControl(control);
    return definition ? definition->range : std::nullopt;
}

// Rows without entries give an empty list. For example, "mm|inch" gives ["mm", "inch"], in the
// positions the list value indexes.
QStringList controlEntries(const ConfigControl &control)
{
    if (!control.entries)
        return {};
    return QString::fromUtf8(control.entries).split(QLatin1Char('|'));
}

// Type 1 is position 1 of "Cylinder|Linear", so it is linear. Any other value, including
// out-of-range ones, gets the cylinder entries.
QStringList directionEntries(int pressType)
{
    if (pressType == 1)
        return { QStringLiteral("Left-Right"), QStringLiteral("Right-Left") };
    return { QStringLiteral("Clockwise"), QStringLiteral("Counter Clockwise") };
}

// Reads the cbLang row, so the order of the entries is the order of the positions that
// languageCode maps.
QStringList languageEntries()
{
    return controlEntries(*findConfigControl(QStringLiteral("cbLang")));
}

// A position outside 0 to count-1, such as -1 from a non-numeric value, gives code 1.
int languageCode(int position)
{
    constexpr int count = static_cast<int>(languageCodes.size());
    return position >= 0 && position < count ? languageCodes[static_cast<size_t>(position)] : 1;
}

// Returns the first position whose code matches, and 0 for an unknown code. With codes 1, 2, 4, 5,
// 6, code 4 gives position 2 and code 3 gives 0.
int languagePosition(int code)
{
    for (int position = 0; position < static_cast<int>(languageCodes.size()); ++position)
        if (languageCode(position) == code)
            return position;
    return 0;
}

} // namespace tintor
