#pragma once

#include "EngineLimits.h"
#include "Settings.h"

#include <QString>
#include <array>
#include <functional>
#include <string_view>

namespace tintor
{

// What the simulation screen changes on the console.
class SimulationConsole
{
public:
    virtual ~SimulationConsole() = default;
    // The process-wide simulation flag and "Save Data".
    virtual void setSimulation(bool active, bool saveData) = 0;
    // The console's "Demo" label.
    virtual void showDemo(bool shown) = 0;
    // Patches per strip of heads 1 to 4 from the table's strip description (0: not given).
    virtual void takePatchCounts(const std::array<int, HeadPositions> &counts) = 0;
    // The table the console replays when a head is armed.
    virtual void setSimulationTable(const QString &path) = 0;
    virtual bool simulationTableOpen() const = 0;
    virtual void closeSimulationTable() = 0;
    virtual void startSimulationTimer(int intervalMs) = 0;
    virtual void stopSimulationTimer() = 0;
    // The strip definitions from the strip tables again.
    virtual void reloadStripDefinitions() = 0;
    virtual void resetConsole() = 0;
};

// The simulation screen's values.
struct SimulationChoice {
    QString path; // the table file
    bool active = false; // "Simulation Active"
    bool saveData = false; // "Save Data"
    int speed = 20; // "Speed (Hz)", replays per second
};

// The rules of the simulation screen: its values from and to the settings (Simulation, Simsave,
// Simulationspeed, Nexosim), the strip description beside the table and what switching the
// simulation on or off does to the console.
class SimulationSetup
{
public:
    static constexpr int MessageMissingAtOk = 248;
    static constexpr int MessageNoSpeed = 249;
    static constexpr int MessageMissingAtLoad = 250;
    static constexpr int DesignSpeed = 20;
    static constexpr int MaxSpeed = 70;

    SimulationSetup(Settings settings, SimulationConsole &console, QString programFolder);

    struct Loaded {
        SimulationChoice choice;
        // The simulation was on but its table is missing: it was switched off; show message 250, a
        // line break and the path.
        bool tableMissing = false;
    };
    // On creation and on "Cancel": the settings into the screen's values (an empty path is the
    // demo table). An active simulation with its table takes the strip description and shows
    // "Demo"; without its table it is switched off in the settings too.
    Loaded Load();

    // "OK": 0 when taken (the console is then reset), else the information message to show while
    // the screen stays open (248 no such file, 249 active at speed 0).
    int OK(const SimulationChoice &choice);

    // The demo table in the program folder.
    QString demoTable() const;
    // Timer interval for a speed: round(1000 / speed) ms.
    static int intervalFor(int speed);
    // "<table>.ini" beside the table.
    static QString stripDescriptionPath(const QString &tablePath);
    // Section "Strip", PatchCount1 to PatchCount4; 0 for what is missing or not a number.
    static std::array<int, HeadPositions> readStripDescription(const QString &tablePath);

    const SimulationChoice &current() const { return current_; }

private:
    void takeStripDescription(const QString &path);

    Settings settings_;
    SimulationConsole &console_;
    QString programFolder_;
    SimulationChoice current_;
};

// What "Fill in" works with: the job recorded under the table's name, the screens' views of
// the measures, and the engine's frame processing.
struct SimulationFillSteps {
    // Looks the code up in the job table and loads the job; its name, or empty when not found.
    std::function<QString(const QString &code)> loadJob;
    // Fills the log's measures grid, clears the console's chart series and deviation values.
    std::function<void()> prepare;
    // Processes one frame text as if received from the heads (record off).
    std::function<void(std::string_view frame)> processFrame;
    // The consumer mode "filling from a recorded table" on and off.
    std::function<void(bool on)> setFilling;
};

// The progress window as the fill drives it.
class SimulationFillProgress
{
public:
    virtual ~SimulationFillProgress() = default;
    virtual void begin(const QString &jobName) = 0; // "not found" when empty
    // After each record: the bar, the status text "n/count"; false when cancel was pressed.
    virtual bool stepDone(int step, int count) = 0;
    virtual void finish() = 0;
};

// "Fill in": the whole table through the engine in one pass. Returns the records processed; a
// table that cannot be read gives -1 and the reason, and processes nothing.
int fillFromTable(const QString &path, const SimulationFillSteps &steps, SimulationFillProgress &progress,
    QString *error = nullptr);

} // namespace tintor
