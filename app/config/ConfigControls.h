#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace tintor
{

// The controls of the configuration that hold a setting: their name (the screen's object name),
// kind, design caption and, for lists, the entries. The settings object keeps one value per
// control (text, ticked or list position); the screen shows them.
enum class ControlKind { Edit, Check, List };

struct ConfigControl {
    const char *name;
    ControlKind kind;
    const char *caption; // design caption (English), or the caption of the label beside it
    const char *entries = nullptr; // list entries separated by '|'
};

std::span<const ConfigControl> configControls();
const ConfigControl *findConfigControl(const QString &name);
QStringList controlEntries(const ConfigControl &control);

// List entries that change with other choices.
QStringList directionEntries(int pressType); // cylinder: Clockwise...; linear: Left-Right...
QStringList languageEntries(); // English, Deutsch, Français, Italiano, Espanol
int languageCode(int position); // 1, 2, 4, 5, 6; anything else 1
int languagePosition(int code);

} // namespace tintor
