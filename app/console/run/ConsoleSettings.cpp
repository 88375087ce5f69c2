/*
 * Reads each console setting from the registry store when it is asked for. Every call wraps the
 * store in a new Settings view, so the value read is the one stored at that moment. Timeouts come
 * from edit fields as whole seconds. The press direction is clamped to its two values.
 */
#include "ConsoleSettings.h"

#include "Settings.h"

namespace tintor
{

namespace
{

// Surrounding spaces are trimmed first. Empty or non-integer text gives the fallback, and a zero
// or negative number is returned unchanged.
int wholeSeconds(const Settings &settings, const QString &controlName, int fallback)
{
    bool ok = false;
    const int value = settings.editFieldOrDefault(controlName).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int StoredConsoleSettings::continueTimeout() const
{
    return wholeSeconds(Settings(store_), QStringLiteral("eCont"), 10);
}

int StoredConsoleSettings::stopTimeout() const
{
    return wholeSeconds(Settings(store_), QStringLiteral("eStop"), 30);
}

bool StoredConsoleSettings::lampOn() const
{
    return Settings(store_).lampOn();
}

bool StoredConsoleSettings::checkHeads() const
{
    return Settings(store_).checkHeads();
}

bool StoredConsoleSettings::printSystem() const
{
    return Settings(store_).system();
}

bool StoredConsoleSettings::opcActive() const
{
    return Settings(store_).printCon() == Settings::PressChannel::Opc;
}

bool StoredConsoleSettings::showStrips() const
{
    return Settings(store_).stripesShown();
}

bool StoredConsoleSettings::showReport() const
{
    return Settings(store_).previewShown();
}

bool StoredConsoleSettings::inchUnit() const
{
    return Settings(store_).unit() == 1;
}

int StoredConsoleSettings::presstype() const
{
    return Settings(store_).presstype();
}

int StoredConsoleSettings::direction() const
{
    const int d = Settings(store_).direction();
    // Only 0 and 1 pass through. Any other stored direction, such as 2 or -1, reads as 0.
    return d > 1 || d < 0 ? 0 : d;
}

} // namespace tintor
