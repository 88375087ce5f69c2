#include "ConsoleSettings.h"

#include "Settings.h"

namespace tintor
{

namespace
{

int wholeSeconds(const QString &controlName, int fallback)
{
    bool ok = false;
    const int value = Settings().editFieldOrDefault(controlName).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int StoredConsoleSettings::continueTimeout() const
{
    return wholeSeconds(QStringLiteral("eCont"), 10);
}

int StoredConsoleSettings::stopTimeout() const
{
    return wholeSeconds(QStringLiteral("eStop"), 30);
}

bool StoredConsoleSettings::lampOn() const
{
    return Settings().lampOn();
}

bool StoredConsoleSettings::checkHeads() const
{
    return Settings().checkHeads();
}

bool StoredConsoleSettings::printSystem() const
{
    return Settings().system();
}

bool StoredConsoleSettings::opcActive() const
{
    return Settings().printCon() == Settings::PressChannel::Opc;
}

bool StoredConsoleSettings::showStrips() const
{
    return Settings().stripesShown();
}

bool StoredConsoleSettings::showReport() const
{
    return Settings().previewShown();
}

bool StoredConsoleSettings::inchUnit() const
{
    return Settings().unit() == 1;
}

int StoredConsoleSettings::presstype() const
{
    return Settings().presstype();
}

int StoredConsoleSettings::direction() const
{
    const int d = Settings().direction();
    return d > 1 || d < 0 ? 0 : d;
}

} // namespace tintor
