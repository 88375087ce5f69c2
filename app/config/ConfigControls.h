#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace tintor
{

// The settings of the configuration, one row each: the control that edits it (the screen's
// object name), its kind, design caption and list entries, and where and how it is stored: the
// settings key, the default, the range OK accepts and the message for a text that is not a whole
// number. The settings object keeps one value per control (text, ticked or list position) and
// loads, checks and saves from these rows; the screen shows them.
enum class ControlKind { Edit, Check, List };

// Where a setting is kept.
enum class SettingStore {
    Model, // the settings object reads and writes it with its own rule (several keys, a file, a table)
    ProgramKey, // a value of the program key named `key`; a flag is stored as "1" or "0"
    EditField, // the edit-field key, under the control's name, with its default from Settings
};

// The whole numbers OK accepts; a value outside is refused with its own message.
struct NumberRange {
    int minimum;
    int maximum;
};

struct ConfigControl {
    const char *name;
    ControlKind kind;
    const char *caption; // design caption (English), or the caption of the label beside it
    const char *entries = nullptr; // list entries separated by '|'
    SettingStore store = SettingStore::Model;
    const char *key = nullptr; // ProgramKey: the value's name
    int defaultValue = 0; // ProgramKey numbers: taken for a text that is not a whole number
    std::optional<NumberRange> range {};
    int notNumberMessage = 0; // Miscellaneous page: language message for a text that is no number
};

std::span<const ConfigControl> configControls();
const ConfigControl *findConfigControl(const QString &name);
std::optional<NumberRange> numberRange(const QString &control);
QStringList controlEntries(const ConfigControl &control);

// List entries that change with other choices.
QStringList directionEntries(int pressType); // cylinder: Clockwise...; linear: Left-Right...
QStringList languageEntries(); // English, Deutsch, Français, Italiano, Espanol
int languageCode(int position); // 1, 2, 4, 5, 6; anything else 1
int languagePosition(int code);

} // namespace tintor
