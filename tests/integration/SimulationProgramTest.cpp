// The simulation in the program as composed: "Simulation" on the configuration opens
// "Tintor - Simulation", which switches the console to a recorded table; "Run" then arms the heads
// without a word to them, the console's simulation timer replays the table into the readings and a
// head that never answered is not reported lost.
#include "AlarmRegistry.h"
#include "ConfigurationScreen.h"
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "HeadService.h"
#include "ProgramServices.h"
#include "RecordedTable.h"
#include "ReplayHeadPort.h"
#include "SimulationSetup.h"
#include "TFrmMain.h"
#include "TFrmSettings.h"
#include "TFrmSimulation.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/simulation/SimulationTestSupport.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// A program folder with the demo's heads, strips and job, and no press pipe.
struct DemoHome {
    DemoHome()
    {
        EXPECT_EQ(
            QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    }
    TempHome home;
    ScopedEnvironmentVariable pipe { "TINTOR_OPC_PIPE",
        QStringLiteral("tintor-no-pipe-%1").arg(QCoreApplication::applicationPid()).toLocal8Bit() };
};

// Three repeats of the strips of heads 1 and 2 with so many patches.
std::vector<MeasurementRecord> threeRepeats(int patchesHead1, int patchesHead2)
{
    std::vector<MeasurementRecord> records;
    for (int repeat = 1; repeat <= 3; ++repeat)
        for (int head = 0; head < 2; ++head)
            for (int patch = 0; patch < (head == 0 ? patchesHead1 : patchesHead2); ++patch)
                records.push_back(simulationRecord(head, repeat, patch));
    return records;
}

TEST(SimulationProgramTest, TheSimulationScreenReplaysARecordedTableOnTheConsole)
{
    DemoHome demo;
    const TempHome &home = demo.home;
    const std::vector<MeasurementRecord> records = threeRepeats(8, 8);
    const QString table
        = recordSimulationTable(home.file(QStringLiteral("Sim")), QStringLiteral("Demo run"), records);
    {
        QFile ini(SimulationSetup::stripDescriptionPath(table));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Strip]\nPatchCount1=8\nPatchCount2=8\n");
    }

    ProgramServices services;
    GoodDisplay display;
    StepHeadClock clock;
    TintorProgram program(services, QString(), { .display = &display, .headClock = &clock });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);
    TFrmMain &main = *program.mainScreen();
    EXPECT_TRUE(main.lSimulation->isHidden());

    TFrmSettings &settings = program.configuration()->screen();
    ASSERT_TRUE(settings.btnSim->isEnabled());
    settings.btnSim->click();
    TFrmSimulation *screen = program.simulationScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Tintor - Simulation"));
    EXPECT_TRUE(screen->btnFill->isEnabled());
    type(screen->eDatabase, table);
    screen->cbActive->setChecked(true);
    screen->cbSave->setChecked(true);
    screen->tbSpeed->setValue(70);
    EXPECT_EQ(screen->lSpeed->text(), QStringLiteral("70 Hz"));
    // The window itself, as Qt draws it (the console stays in front of a window of its own).
    if (qEnvironmentVariableIsSet("TINTOR_SCREENSHOT_DIR"))
        screen->grab().save(
            QDir(qEnvironmentVariable("TINTOR_SCREENSHOT_DIR")).filePath(QStringLiteral("simulation.png")));
    screen->btnOK->click();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(main.lSimulation->isHidden());
    EXPECT_TRUE(console->cycle().state().simulation);
    EXPECT_EQ(console->TimerSim().interval(), 14);
    EXPECT_EQ(program.measurements().simulationPatches, (std::array<int, HeadPositions> { 8, 8, 0, 0 }));
    const Settings stored = services.context().settings();
    EXPECT_EQ(stored.nexosim(), table);
    EXPECT_EQ(stored.text(QStringLiteral("Simulation")), QStringLiteral("1"));
    EXPECT_EQ(stored.text(QStringLiteral("Simulationspeed")), QStringLiteral("70"));

    // "Run" with the demo job: the heads are armed without a command on the link, which opens
    // the table; the simulation timer runs.
    QString error;
    ASSERT_TRUE(console->runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
    console->cycle().btnOKClick();
    HeadArmingSequence &arming = console->cycle().arming();
    for (int i = 0; i < 20 && arming.busy(); ++i) {
        if (arming.StartMultiTriggerTimer().isActive())
            emit arming.StartMultiTriggerTimer().timeout();
        else
            emit arming.StartTimer().timeout();
    }
    ASSERT_TRUE(program.measurements().heads[0].active);
    ASSERT_TRUE(program.measurements().heads[1].active);
    EXPECT_TRUE(console->simulation().isOpen());
    EXPECT_TRUE(console->TimerSim().isActive());

    // Every record at least once: both heads' frames reach the console and, with "Save Data", the
    // job's table; the status bar counts them.
    for (size_t i = 0; i < records.size(); ++i)
        emit console->TimerSim().timeout();
    EXPECT_GE(program.headService()->protocol().MKMemo(0).count(), 24);
    EXPECT_GE(program.headService()->protocol().MKMemo(1).count(), 24);
    EXPECT_TRUE(screen->lProgress->text().endsWith(QStringLiteral("/48")));
    EXPECT_GE(console->measurementTable().recordsPerHead()[0], 24);
    EXPECT_GE(console->measurementTable().recordsPerHead()[1], 24);

    // Ten seconds without a head on the link: the heads are marked, but no lost image and no
    // lost-head error show in a simulation.
    for (int tick = 0; tick < 70; ++tick) {
        clock.ms += 150;
        emit console->updateTimer().timeout();
    }
    EXPECT_EQ(console->cycle().display().headLostShown, (std::array<bool, HeadPositions> {}));
    EXPECT_FALSE(console->alarms().entry(2).active);
    for (int row = 0; row < console->alarms().alarmList().rowCount(); ++row)
        EXPECT_NE(console->alarms().alarmList().index(row, 2).data().toString(), QStringLiteral("2"));

    // Off again: the timer stops, the table closes, "Demo" goes.
    settings.btnSim->click();
    screen->cbActive->setChecked(false);
    screen->btnOK->click();
    EXPECT_FALSE(console->cycle().state().simulation);
    EXPECT_FALSE(console->TimerSim().isActive());
    EXPECT_FALSE(console->simulation().isOpen());
    EXPECT_TRUE(main.lSimulation->isHidden());
}

} // namespace

namespace
{

// The alarm list as the operator reads it, without the times: number, error and text.
QStringList alarmRows(const AlarmRegistry &alarms)
{
    QStringList rows;
    const AlarmListModel &list = alarms.alarmList();
    for (int r = 0; r <= list.lastRow(); ++r)
        if (!list.cell(r, 2).isEmpty())
            rows << list.cell(r, 2) + QLatin1Char('|') + list.cell(r, 3);
    return rows;
}

// The measured columns of a measurement table, one text per record in their order.
QStringList measuredRows(const QString &path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("measured"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open()) << path.toStdString();
        QSqlQuery names(db);
        EXPECT_TRUE(names.exec(QStringLiteral("select name from sqlite_master where type = 'table'")));
        EXPECT_TRUE(names.next());
        QSqlQuery q(db);
        EXPECT_TRUE(
            q.exec(QStringLiteral("select MK, FeldNr, CH0, CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8, Black, "
                                  "Ref, speed, meas, rif, alarm, prealarm from \"%1\" order by rowid")
                       .arg(names.value(0).toString())));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 18; ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char(','));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("measured"));
    return rows;
}

// The records are the same; else the first that differs.
void expectSameRows(const QStringList &rows, const QStringList &expected)
{
    EXPECT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < std::min(rows.size(), expected.size()); ++i)
        if (rows[i] != expected[i]) {
            ADD_FAILURE() << "record " << i + 1 << ": " << rows[i].toStdString() << " instead of "
                          << expected[i].toStdString();
            return;
        }
}

// Lets the events run for a while without moving the heads' clock.
void settle(int realMs)
{
    QDeadlineTimer until(realMs);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(SimulationProgramTest, AReplayedRunGivesTheAlarmsAndTheRecordsOfTheLiveRun)
{
    DemoHome demo;
    const TempHome &home = demo.home;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));

    // The live run: the demo job on two emulated heads, patch 1 of head 1 drifting fast into the
    // alarm; the frames stop (the web stands), then "Stop".
    QStringList liveAlarms;
    QString liveTable;
    {
        HeadEmulatorProcess emulator;
        emulator.options = { "--speed", "50", "--repeat-length", "1000", "--standstill-interval", "50" };
        ASSERT_TRUE(emulator.start(link, { "--heads", "2", "--drift", "0:1:40" }, 30000));
        ScopedEnvironmentVariable device("TINTOR_HEAD_DEVICE", link.toLocal8Bit());
        ProgramServices services;
        services.context().settings().setWarning(true);
        GoodDisplay display;
        StepHeadClock clock;
        TintorProgram program(services, QString(), { .display = &display, .headClock = &clock });
        ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
        ConsoleAssembly *console = program.console();
        ASSERT_TRUE(runUntil(clock, [&] { return program.headService()->link().connected(); }));
        QString error;
        ASSERT_TRUE(console->runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
        console->cycle().btnOKClick();
        ASSERT_TRUE(runUntil(
            clock, [&] { return alarmRows(console->alarms()).join(' ').contains(QStringLiteral("4|")); },
            30000))
            << alarmRows(console->alarms()).join(QStringLiteral(" / ")).toStdString();
        emulator.control("speed 0");
        settle(300);
        liveAlarms = alarmRows(console->alarms());
        console->cycle().StopJob();
        liveTable = console->measurementTable().path();
        emulator.quit();
    }
    const QStringList liveRows = measuredRows(liveTable);
    ASSERT_GT(liveRows.size(), 20);
    const QString table = home.file(QStringLiteral("Sim/Live run.DB"));
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("Sim"))));
    ASSERT_TRUE(QFile::copy(liveTable, table));

    // The replay: no heads; the simulation screen on the copy with "Save Data", the same job.
    ProgramServices services;
    GoodDisplay display;
    StepHeadClock clock;
    TintorProgram program(services, QString(), { .display = &display, .headClock = &clock });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    program.configuration()->screen().btnSim->click();
    TFrmSimulation *screen = program.simulationScreen();
    type(screen->eDatabase, table);
    screen->cbActive->setChecked(true);
    screen->cbSave->setChecked(true);
    screen->tbSpeed->setValue(70);
    screen->btnOK->click();
    ASSERT_FALSE(screen->isVisible());
    // The simulation timer's ticks are the test's: the timer runs on but steps nothing.
    QObject::disconnect(&console->TimerSim(), nullptr, &console->simulation(), nullptr);
    QString error;
    ASSERT_TRUE(console->runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
    console->cycle().btnOKClick();
    HeadArmingSequence &arming = console->cycle().arming();
    for (int i = 0; i < 20 && arming.busy(); ++i)
        emit(arming.StartMultiTriggerTimer().isActive() ? arming.StartMultiTriggerTimer()
                                                        : arming.StartTimer())
            .timeout();
    ASSERT_TRUE(console->simulation().isOpen());
    EXPECT_TRUE(console->TimerSim().isActive());
    // One pass, tick by tick, then "Stop".
    const int count = console->simulation().recordCount();
    ASSERT_EQ(count, liveRows.size());
    for (int i = 0; i < count; ++i)
        console->simulation().TimerSimTimer();
    EXPECT_EQ(console->simulation().recordNumber(), count);
    EXPECT_EQ(
        alarmRows(console->alarms()).join(QStringLiteral(" / ")), liveAlarms.join(QStringLiteral(" / ")));
    console->cycle().StopJob();
    const QString replayTable = console->measurementTable().path();
    EXPECT_NE(QFileInfo(replayTable).canonicalFilePath(), QFileInfo(table).canonicalFilePath());
    expectSameRows(measuredRows(replayTable), liveRows);
    expectSameRows(measuredRows(table), liveRows); // the replayed table is as it was
}

} // namespace

namespace
{

// Head, patch, channels, reference and speed of every record in order.
QStringList frameColumns(const QString &path)
{
    QStringList rows;
    for (const QString &row : measuredRows(path)) {
        QStringList values = row.split(QLatin1Char(','));
        values.remove(11); // Black: computed again from the channels
        rows << values.mid(0, 13).join(QLatin1Char(','));
    }
    return rows;
}

TEST(SimulationProgramTest, ARecordedJobPlaysTheHeadsOnTheLinkIntoANewJob)
{
    DemoHome demo;
    const TempHome &home = demo.home;
    // The demo's strips: 8 patches on head 1, 18 on head 2.
    const std::vector<MeasurementRecord> records = threeRepeats(8, 18);
    const QString path
        = recordSimulationTable(home.file(QStringLiteral("Plant")), QStringLiteral("JOB1"), records);
    const QStringList recorded = frameColumns(path);
    RecordedTable table;
    QString error;
    ASSERT_TRUE(table.load(path, &error)) << error.toStdString();

    ProgramServices services;
    GoodDisplay display;
    StepHeadClock clock;
    TintorProgram program(services, QString(),
        { .display = &display, .headClock = &clock, .replay = &table, .replaySpeed = 0 });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    auto *port = dynamic_cast<ReplayHeadPort *>(program.headService()->api().device());
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(runUntil(clock, [&] { return program.headService()->link().connected(); }));
    ASSERT_TRUE(console->runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
    console->cycle().btnOKClick();
    ASSERT_TRUE(console->cycle().state().recording);
    uint32_t waiting = 0;
    ASSERT_TRUE(runUntil(
        clock, [&] { return port->finished() && port->queueStatus(waiting) == FT_OK && waiting == 0; }))
        << port->sent() << " of " << port->recordCount();
    settle(100);
    EXPECT_EQ(port->sent(), int(records.size()));
    EXPECT_FALSE(console->cycle().state().simulation);
    EXPECT_GT(console->evaluation().history(1, 1).size(), 0);
    console->cycle().StopJob();
    expectSameRows(frameColumns(console->measurementTable().path()), recorded);
    expectSameRows(frameColumns(path), recorded);
}

} // namespace
