// The simulation screen's rules: its settings, the strip description and what switching the
// simulation on and off does to the console.
#include "SimulationSetup.h"

#include "FileRegistryStore.h"
#include "SimulationTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// This stands in for the console and records each request. `calls` keeps the order of close,
// strips and reset, and "close" is only logged when a table was open.
struct ConsoleRecord final : SimulationConsole {
    bool active = false;
    bool saveData = false;
    bool demo = false;
    std::array<int, HeadPositions> patches {};
    QString table;
    bool tableOpen = false;
    int timerInterval = 0; // 0: stopped
    QStringList calls;

    void setSimulation(bool on, bool save) override
    {
        active = on;
        saveData = save;
    }
    void showDemo(bool shown) override { demo = shown; }
    void takePatchCounts(const std::array<int, HeadPositions> &counts) override { patches = counts; }
    void setSimulationTable(const QString &path) override { table = path; }
    bool simulationTableOpen() const override { return tableOpen; }
    void closeSimulationTable() override
    {
        if (tableOpen)
            calls << QStringLiteral("close");
        tableOpen = false;
    }
    void startSimulationTimer(int intervalMs) override { timerInterval = intervalMs; }
    void stopSimulationTimer() override { timerInterval = 0; }
    void reloadStripDefinitions() override { calls << QStringLiteral("strips"); }
    void resetConsole() override { calls << QStringLiteral("reset"); }
};

struct SetupFixture : ::testing::Test {
    SetupFixture()
    {
        QDir().mkpath(home.file(QStringLiteral("Meas")));
        table = test::recordSimulationTable(
            home.file(QStringLiteral("Meas")), QStringLiteral("Demo1"), { test::simulationRecord(0, 1, 0) });
    }
    void writeIni(const QByteArray &text)
    {
        QFile ini(SimulationSetup::stripDescriptionPath(table));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }

    test::TempHome home;
    // The members are built in declaration order. The store, then the settings, then the setup
    // each take the one before by reference, so this order must stay.
    FileRegistryStore store { home.path() };
    Settings settings { store };
    ConsoleRecord console;
    SimulationSetup setup { settings, console, home.path() };
    QString table;
};

} // namespace

TEST_F(SetupFixture, LoadTakesTheSettingsAndSwitchesOffAMissingTable)
{
    // Nothing set: the demo table, off, design speed.
    SimulationSetup::Loaded loaded = setup.Load();
    EXPECT_EQ(loaded.choice.path, QDir(home.path()).filePath(QStringLiteral("Demo DB/5 Colors.DB")));
    EXPECT_FALSE(loaded.choice.active);
    EXPECT_EQ(loaded.choice.speed, 20);
    EXPECT_FALSE(loaded.tableMissing);

    settings.setNexosim(table);
    settings.setFlag(QStringLiteral("Simulation"), true);
    settings.setFlag(QStringLiteral("Simsave"), true);
    settings.setNumber(QStringLiteral("Simulationspeed"), 70);
    // The keys are numbered from 1 into positions 0–3. PatchCount3=x is not a number and becomes
    // 0, and the missing PatchCount2 also gives 0, hence {12, 0, 0, 8}.
    writeIni("[Strip]\nPatchCount1=12\nPatchCount3=x\nPatchCount4=8\n");
    loaded = setup.Load();
    EXPECT_TRUE(loaded.choice.active);
    EXPECT_TRUE(console.active);
    EXPECT_TRUE(console.saveData);
    EXPECT_TRUE(console.demo);
    EXPECT_EQ(console.table, table);
    EXPECT_EQ(console.patches, (std::array<int, HeadPositions> { 12, 0, 0, 8 }));

    // Once the chosen table is gone, Load switches the simulation off. It clears the console and
    // also writes the Simulation flag back as false.
    QFile::remove(table);
    loaded = setup.Load();
    EXPECT_TRUE(loaded.tableMissing);
    EXPECT_FALSE(loaded.choice.active);
    EXPECT_FALSE(console.active);
    EXPECT_FALSE(console.demo);
    EXPECT_FALSE(settings.flag(QStringLiteral("Simulation")));
}

TEST_F(SetupFixture, OkRefusesWhatCannotReplayAndAppliesTheRest)
{
    const QString missing = home.file(QStringLiteral("Meas/None.DB"));
    const struct {
        const char *what;
        SimulationChoice choice;
        int message;
        bool demo;
        int interval;
    } cases[] = {
        { "no such table", { missing, true, false, 20 }, 248, false, 0 },
        { "active at speed 0", { table, true, false, 0 }, 249, false, 0 },
        { "off at speed 0", { table, false, false, 0 }, 0, false, 0 },
        { "active at the design speed", { table, true, true, 20 }, 0, true, 50 },
        { "active at the top speed", { table, true, false, 70 }, 0, true, 14 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh Load and an empty console record, so no case sees
        // another's calls.
        setup.Load();
        console = ConsoleRecord {};
        EXPECT_EQ(setup.OK(c.choice), c.message);
        EXPECT_EQ(settings.flag(QStringLiteral("Simulation")), c.choice.active);
        EXPECT_EQ(console.active, c.choice.active);
        EXPECT_EQ(console.demo, c.demo);
        EXPECT_EQ(console.timerInterval, c.interval);
        if (c.message == 0) {
            EXPECT_EQ(settings.nexosim(), table);
            EXPECT_EQ(settings.number(QStringLiteral("Simulationspeed")), c.choice.speed);
            // A successful OK saves the table and speed and always ends by resetting the console.
            EXPECT_TRUE(console.calls.endsWith(QStringLiteral("reset")));
        } else {
            EXPECT_TRUE(console.calls.isEmpty());
        }
        // Zeroing the speed between cases makes sure the next case's saved speed comes from its
        // own OK, not from the round before.
        settings.setNumber(QStringLiteral("Simulationspeed"), 0);
    }
}

// While a table is open, a new table closes it before the reset. Switching off closes it, reloads
// the strip definitions, resets the console, hides the demo and zeroes the patch counts.
TEST_F(SetupFixture, ANewTableWhileReplayingClosesTheOldOneAndOffReloadsTheStrips)
{
    settings.setNexosim(table);
    setup.Load();
    const QString other = test::recordSimulationTable(
        home.file(QStringLiteral("Meas")), QStringLiteral("Other"), { test::simulationRecord(1, 1, 0) });
    console.tableOpen = true;
    EXPECT_EQ(setup.OK({ other, true, false, 20 }), 0);
    EXPECT_EQ(console.calls, (QStringList { "close", "reset" }));
    EXPECT_EQ(console.table, other);

    console.tableOpen = true;
    console.calls.clear();
    EXPECT_EQ(setup.OK({ other, false, false, 20 }), 0);
    EXPECT_EQ(console.calls, (QStringList { "close", "strips", "reset" }));
    EXPECT_FALSE(console.demo);
    EXPECT_EQ(console.patches, (std::array<int, HeadPositions> {}));
}

namespace
{

struct FillRecord final : SimulationFillProgress {
    QString job;
    int steps = 0;
    int stopAfter = -1;
    bool finished = false;
    void begin(const QString &jobName) override { job = jobName; }
    // Returning false at stopAfter cancels the fill. The default of −1 never matches a step, so
    // nothing is cancelled.
    bool stepDone(int step, int) override
    {
        steps = step;
        return step != stopAfter;
    }
    void finish() override { finished = true; }
};

} // namespace

// The job code passed to loadJob is the table file's base name, "JOB7". An empty QString from
// loadJob means "not found", which leaves the job name empty but the frames still go through.
// Filling is switched on before the frames and off after them.
TEST_F(SetupFixture, FillInFeedsEveryRecordUntilCancelled)
{
    std::vector<MeasurementRecord> records;
    for (int i = 0; i < 10; ++i)
        records.push_back(test::simulationRecord(i % 2, i, i % 4));
    const QString path
        = test::recordSimulationTable(home.file(QStringLiteral("Meas")), QStringLiteral("JOB7"), records);
    QStringList frames;
    QStringList codes;
    std::vector<bool> filling;
    SimulationFillSteps steps;
    steps.loadJob = [&](const QString &code) {
        codes << code;
        return QString();
    };
    steps.processFrame = [&](std::string_view frame) {
        frames << QString::fromLatin1(frame.data(), qsizetype(frame.size()));
    };
    steps.setFilling = [&](bool on) { filling.push_back(on); };

    FillRecord whole;
    EXPECT_EQ(fillFromTable(path, steps, whole, nullptr), 10);
    EXPECT_EQ(codes, QStringList { "JOB7" });
    EXPECT_TRUE(whole.job.isEmpty()); // "not found": the frames are still processed
    EXPECT_EQ(frames.size(), 10);
    // Record 3 was simulationRecord(1, 3, 3), so its line starts "T1", then 3 and 3.
    EXPECT_TRUE(frames[3].startsWith(QStringLiteral("T1        3  3")));
    EXPECT_EQ(filling, (std::vector<bool> { true, false }));
    EXPECT_TRUE(whole.finished);

    frames.clear();
    FillRecord cancelled;
    cancelled.stopAfter = 4;
    // Cancelling at step 4 returns 4 after four frames, and finish is still called.
    EXPECT_EQ(fillFromTable(path, steps, cancelled, nullptr), 4);
    EXPECT_EQ(frames.size(), 4);
    EXPECT_TRUE(cancelled.finished);

    QString error;
    FillRecord none;
    // A table that cannot be read returns −1 with an error and never calls finish.
    EXPECT_EQ(fillFromTable(home.file(QStringLiteral("Meas/None.DB")), steps, none, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(none.finished);
}
