// A drifting patch of the head emulator, through the pseudo-terminal, the head link and protocol,
// the measurement table and the evaluation: in tolerance, then pre-alarm, then alarm, on the panel
// and in the recorded rows.
#include "EvaluationFixture.h"
#include "FrameProcessor.h"
#include "HeadClock.h"
#include "HeadCommands.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "MeasurementTable.h"
#include "MeasurementTableRecorder.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/TestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

bool waitFor(const std::function<bool()> &condition)
{
    // One limit of 15000 for every wait in this file, so the emulator's start and each later
    // condition get the same patience through waitUntil.
    return waitUntil(condition, 15000);
}

TEST(DriftingPatchTest, WalksFromToleranceThroughPrealarmIntoAlarm)
{
    TempHome home;
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("heads"));

    HeadEmulatorProcess emulator;
    // The repeat length given to the emulator matches the repeatLength armed below, so the
    // emulator and the arm command agree on the repeat.
    emulator.options = { "--speed", "50", "--repeat-length", "1000" };
    // patch 2 of the head at position 0 darkens by 0.30 density per second
    ASSERT_TRUE(emulator.start(linkPath, { "--drift", "0:2:18" }, 15000));

    EventLoopHeadClock headClock;
    HeadPortApi api;
    api.setDevice(std::make_unique<TtyHeadPort>(TtyHeadPort::Kind::PseudoTerminal, QStringList { linkPath }));
    api.setReportErrors(false);
    ServiceStatusBar status;

    MeasurementTable table;
    table.setFolder(home.path() + QStringLiteral("/Meas/"));
    // OpenMeasurementTable is given only a name, so the folder inside the temporary home has to
    // exist first.
    QDir().mkpath(table.folder());
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("drift")));
    // Passing the table's completion makes the evaluation complete rows in the measurement table;
    // without it the rig would fall back to its own CompletionCalls recorder.
    MeasurementTableCompletion completion(table);
    EvaluationRig rig(&completion);
    rig.job.averaging = 3;
    rig.job.cmyk = false;
    // Field 2 of head 1 on panel unit 1 starts with reference 0, pre-alarm 20 and alarm 40; the
    // reference is set further down once densities exist, and rows recorded while it is 0 are
    // skipped when the table is read back.
    rig.placeField(1, 2, 1, 0, 20, 40, 0);
    AlarmSettings alarmSettings = rig.alarms.settings();
    alarmSettings.showPrealarm = true;
    rig.alarms.setSettings(alarmSettings);
    rig.evaluation.prepareRun();

    MeasurementModel &model = rig.model;
    model.headCount = 1;
    model.modes.Measuring = true;
    // Hands each reading the model delivers in measuring mode straight to the rig's evaluation, so
    // readings from the head reach the same evaluation the panels and alarms observe.
    struct Evaluating final : ReadingConsumer {
        explicit Evaluating(MeasurementEvaluation &evaluation)
            : evaluation(evaluation)
        {
        }
        bool takeReading(const PatchReading &reading) override
        {
            evaluation.AddReading(reading);
            return true;
        }
        MeasurementEvaluation &evaluation;
    } evaluating(rig.evaluation);
    model.setConsumer(ConsumerMode::Measuring, &evaluating);
    MeasurementTableRecorder recorder(table, model);
    FrameProcessor frames(model);
    frames.setRecorder(&recorder);
    HeadLink link(api, headClock, status);
    HeadProtocol protocol(link, status, model, frames);
    protocol.serviceLog().setFolder(home.path());
    link.start();
    // The arm command below needs a connected link, so the test waits for the connection first.
    ASSERT_TRUE(waitFor([&] { return link.connected(); }));

    ArmFields fields;
    fields.patchMask = HeadCommands::patchMask(3);
    fields.repeatLength = 1000;
    protocol.SendArm(1, false, fields);

    // The reference is taken from the patch's first smoothed densities, as Auto would.
    const DensityHistory &history = rig.evaluation.history(2, 1);
    ASSERT_TRUE(waitFor([&] { return history.size() >= 3; }));
    // Three entries give the smoothing some readings before the value from lastCenti, truncated to
    // int, becomes the field's reference.
    rig.job.field(1, 2).reference = static_cast<int>(history.lastCenti());
    // The panel picture is looked up by unit 1 and head 1; the reference stays valid while the
    // evaluation adds other pictures, since they live in a std::map.
    const PanelPicture &panel = rig.panels.at(1, 1);
    // Each wait starts only after the previous one succeeded, so the panel must show Ok, then
    // PrealarmRising, then the alarm, in that order.
    ASSERT_TRUE(waitFor([&] { return panel.mark == PanelMark::Ok; }));
    ASSERT_TRUE(waitFor([&] { return panel.mark == PanelMark::PrealarmRising; }));
    // Noise may carry the patch back across the alarm line for a moment; the drift brings it back.
    ASSERT_TRUE(waitFor([&] {
        return panel.mark == PanelMark::AlarmRising && panel.tone == DeviationTone::Red
            && rig.alarms.level() == AlarmRegistry::LevelAlarm;
    }));
    bool prealarmRow = false, alarmRow = false;
    // Column 2 of the alarm list holds the entry number; 3 and 4 are the rig's Pre-alarm and Alarm
    // entries, so either kind of row anywhere in the list sets its flag.
    for (int r = 1; r < rig.alarms.alarmList().lastRow(); ++r) {
        prealarmRow |= rig.alarms.alarmList().cell(r, 2) == QLatin1String("3");
        alarmRow |= rig.alarms.alarmList().cell(r, 2) == QLatin1String("4");
    }
    EXPECT_TRUE(prealarmRow);
    EXPECT_TRUE(alarmRow);

    emulator.quit();
    // Both link timers are stopped after the emulator quits, so nothing they drive runs while the
    // table is flushed and closed.
    link.ConnTimer().stop();
    link.ComTimer().stop();
    // Flushing before closing puts the buffered rows into the file that the SQL query below opens.
    ASSERT_TRUE(table.flush());
    const QString path = table.path();
    table.CloseMeasurementTable();

    // The recorded rows of the patch: after the reference, in tolerance, then pre-alarm, then alarm.
    QStringList states;
    {
        // A named connection keeps this read apart from the default one; the block ends before
        // removeDatabase so that db and q no longer use it, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drift"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec(QStringLiteral("select rif, alarm, prealarm from \"%1\" where FeldNr = 1 order by rowid")
                       .arg(MeasurementTable::tableNameOf(path))));
        while (q.next()) {
            if (q.value(0).toInt() == 0)
                continue; // before the reference
            // Alarm wins over pre-alarm when both flags are set on a row.
            const QString state = q.value(1).toInt() ? QStringLiteral("alarm")
                : q.value(2).toInt()                 ? QStringLiteral("pre-alarm")
                                                     : QStringLiteral("in tolerance");
            // Repeated states collapse into one entry, so rows in, in, pre, in, pre, alarm give
            // "in tolerance, pre-alarm, in tolerance, pre-alarm, alarm".
            if (states.isEmpty() || states.last() != state)
                states << state;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drift"));
    // The order of the first arrivals counts: noise may cross a tolerance line back and forth
    // before the drift settles it.
    ASSERT_GE(states.size(), 3) << states.join(' ').toStdString();
    // indexOf finds first arrivals: in the example above they are 0, 1 and 4, which passes all
    // three checks.
    EXPECT_EQ(states.indexOf(QStringLiteral("in tolerance")), 0) << states.join(' ').toStdString();
    EXPECT_GT(states.indexOf(QStringLiteral("pre-alarm")), 0) << states.join(' ').toStdString();
    EXPECT_GT(states.indexOf(QStringLiteral("alarm")), states.indexOf(QStringLiteral("pre-alarm")))
        << states.join(' ').toStdString();
}

} // namespace

namespace
{

TEST(DriftingPatchTest, BadDriftsAreRefusedAndHelpNamesTheOption)
{
    // Each value breaks the H:P:R form differently: head 4, patch 0, patch 65, a non-number, only
    // two parts, and a large third part; every one must end with exit code 2 and the usage
    // message.
    for (const char *drift : { "4:2:1", "0:0:1", "0:65:1", "0:2:x", "0:2", "0:2:1000" }) {
        QProcess emulator;
        emulator.start(binFile(QStringLiteral("tintor-headsim")), { "--drift", drift });
        ASSERT_TRUE(emulator.waitForFinished(10000));
        EXPECT_EQ(emulator.exitCode(), 2) << drift;
        EXPECT_TRUE(emulator.readAllStandardError().contains("--drift takes H:P:R")) << drift;
    }
    QProcess help;
    help.start(binFile(QStringLiteral("tintor-headsim")), { "--help" });
    ASSERT_TRUE(help.waitForFinished(10000));
    // The help text is read from standard output, while the refusals above are read from standard
    // error.
    EXPECT_TRUE(help.readAllStandardOutput().contains("--drift <H:P:R>"));
}

} // namespace
