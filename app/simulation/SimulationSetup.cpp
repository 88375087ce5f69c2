/*
 * Moves the simulation screen's choices between Settings and a SimulationConsole. Load and OK each
 * remember the applied choice in current_, and OK compares path and speed against it. The strip
 * description is an INI file beside the table, and its patch counts go to the console.
 * fillFromTable loads its own table and pushes every record through the given steps in order,
 * apart from any setup object.
 */
#include "SimulationSetup.h"

#include "RecordedTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tintor
{

SimulationSetup::SimulationSetup(Settings settings, SimulationConsole &console, QString programFolder)
    : settings_(settings)
    , console_(console)
    , programFolder_(std::move(programFolder))
{
}

QString SimulationSetup::demoTable() const
{
    return QDir(programFolder_).filePath(QStringLiteral("Demo DB/5 Colors.DB"));
}

int SimulationSetup::intervalFor(int speed)
{
    // A speed of 0 or below gives 1000 ms instead of dividing by zero; 30 Hz gives round(33.33) =
    // 33 ms.
    return speed > 0 ? static_cast<int>(std::lround(1000.0 / speed)) : 1000;
}

QString SimulationSetup::stripDescriptionPath(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    // completeBaseName drops only the last suffix, so "runs/Job.v2.DB" gives "runs/Job.v2.ini".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
}

std::array<int, HeadPositions> SimulationSetup::readStripDescription(const QString &tablePath)
{
    std::array<int, HeadPositions> counts {};
    const QString file = stripDescriptionPath(tablePath);
    if (!QFileInfo(file).isFile())
        return counts;
    const QSettings ini(file, QSettings::IniFormat);
    for (int h = 0; h < HeadPositions; ++h) {
        bool ok = false;
        const int n
            = ini.value(QStringLiteral("Strip/PatchCount%1").arg(h + 1)).toString().trimmed().toInt(&ok);
        // A count outside 1 to PatchSlots, such as 0 or 65, or text that is not a whole number, is
        // stored as 0, the same as a missing key.
        counts[static_cast<size_t>(h)] = ok && n > 0 && n <= PatchSlots ? n : 0;
    }
    return counts;
}

void SimulationSetup::takeStripDescription(const QString &path)
{
    console_.takePatchCounts(readStripDescription(path));
}

SimulationSetup::Loaded SimulationSetup::Load()
{
    Loaded loaded;
    SimulationChoice &c = loaded.choice;
    c.path = settings_.nexosim();
    if (c.path.isEmpty())
        c.path = demoTable();
    c.active = settings_.flag(QStringLiteral("Simulation"));
    c.saveData = settings_.flag(QStringLiteral("Simsave"));
    // The stored speed is clamped into 0 to MaxSpeed, so a stored 90 loads as 70.
    c.speed = std::clamp(settings_.number(QStringLiteral("Simulationspeed"), DesignSpeed), 0, MaxSpeed);
    console_.setSimulationTable(c.path);
    if (c.active && QFileInfo(c.path).isFile()) {
        takeStripDescription(c.path);
        console_.showDemo(true);
    } else {
        if (c.active) {
            c.active = false;
            settings_.setFlag(QStringLiteral("Simulation"), false);
            loaded.tableMissing = true;
        }
        console_.showDemo(false);
        // An all-zero array tells the console that no head has a patch count.
        console_.takePatchCounts({});
    }
    console_.setSimulation(c.active, c.saveData);
    current_ = c;
    return loaded;
}

int SimulationSetup::OK(const SimulationChoice &choice)
{
    settings_.setFlag(QStringLiteral("Simulation"), choice.active);
    settings_.setFlag(QStringLiteral("Simsave"), choice.saveData);
    console_.setSimulation(choice.active, choice.saveData);
    // The checks run after both flags were stored and sent to the console, so a rejected OK still
    // changes Simulation and Simsave; path and speed are stored only past both checks.
    if (!QFileInfo(choice.path).isFile())
        return MessageMissingAtOk;
    if (choice.active && choice.speed <= 0)
        return MessageNoSpeed;
    // The previous path is read before setNexosim overwrites it, with an empty setting meaning the
    // demo table as in Load, so an unchanged table is not closed and reopened.
    const QString previousPath = settings_.nexosim().isEmpty() ? demoTable() : settings_.nexosim();
    const int previousSpeed = current_.speed;
    settings_.setNexosim(choice.path);
    settings_.setNumber(QStringLiteral("Simulationspeed"), choice.speed);
    if (choice.active) {
        takeStripDescription(choice.path);
        console_.showDemo(true);
        if (console_.simulationTableOpen() && choice.path != previousPath)
            console_.closeSimulationTable(); // the console opens the new one
        console_.setSimulationTable(choice.path);
        // The timer restarts only when the speed differs from the last applied choice.
        if (choice.speed != previousSpeed)
            console_.startSimulationTimer(intervalFor(choice.speed));
    } else {
        console_.stopSimulationTimer();
        console_.closeSimulationTable();
        console_.setSimulationTable(choice.path);
        console_.showDemo(false);
        console_.takePatchCounts({});
        console_.reloadStripDefinitions();
    }
    current_ = choice;
    console_.resetConsole();
    return 0;
}

// The table is loaded before any step runs, so an unreadable file returns -1 without begin,
// prepare or setFilling; the job code is the file's base name.
int fillFromTable(
    const QString &path, const SimulationFillSteps &steps, SimulationFillProgress &progress, QString *error)
{
    RecordedTable table;
    if (!table.load(path, error))
        return -1;
    const QString code = QFileInfo(path).completeBaseName();
    const QString jobName = steps.loadJob ? steps.loadJob(code) : QString();
    progress.begin(jobName);
    if (steps.prepare)
        steps.prepare();
    if (steps.setFilling)
        steps.setFilling(true);
    int processed = 0;
    const int count = table.count();
    for (const RecordedTable::Row &row : table.rows()) {
        const QByteArray frame = RecordedTable::frameText(row.head, row.fields);
        steps.processFrame({ frame.constData(), static_cast<size_t>(frame.size()) });
        ++processed;
        // Cancel stops after the current record, which is already counted, so the result is the
        // number actually processed; setFilling(false) and finish still run.
        if (!progress.stepDone(processed, count))
            break;
    }
    if (steps.setFilling)
        steps.setFilling(false);
    progress.finish();
    return processed;
}

} // namespace tintor
