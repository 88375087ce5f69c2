// The console as the program puts it together, against the head emulator with one drifting patch:
// the patch goes from in tolerance through the pre-alarm into the alarm on its panel and in the
// alarm list, the job's records carry the states, and the press records reach the OPC server's
// pipe listener.
#include "ColourPanelButton.h"
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "HeadPortSettings.h"
#include "HeadService.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "MeasurementModel.h"
#include "PressClock.h"
#include "PressSender.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TFrmMain.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/PipeTestServer.h"
#include "tests/frame/FrameTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    return waitUntil(condition, timeoutMs);
}

TEST(WiredConsoleTest, DriftingPatchGoesIntoPrealarmAndAlarmEverywhere)
{
    TempHome home;
    ScreenParts parts;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    {
        Settings settings = parts.ctx.settings();
        settings.setWarning(true); // pre-alarms shown
        settings.setSystem(true); // "Print System Connected"
        settings.setDensonly(true);
        settings.setPrintCon(Settings::PressChannel::Opc);
    }
    PipeTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    HeadEmulatorProcess emulator;
    emulator.options = { "--speed", "50", "--repeat-length", "1000" };
    // patch 1 of head 1 (the cyan panel) darkens by 0.033 density a second
    ASSERT_TRUE(emulator.start(link, { "--heads", "2", "--drift", "0:1:2" }, 30000));

    TTinDataDm data { parts.ctx };
    ASSERT_TRUE(data.create()) << data.lastError().toStdString();
    MeasurementModel measurements;
    measurements.headCount = 2;
    HeadService heads(measurements);
    useEmulatorLink(heads, link, home.path());
    LampAndPress around(home, parts.ctx.settings(), server.name());
    PressSender &press = around.press;

    TFrmMain screen { parts.ctx, parts.dialogs, parts.shutdown, parts.commands };
    ConsoleAssembly console(parts.ctx, heads, measurements, data.db(), screen, around.surroundings(&data));
    heads.start();
    ASSERT_TRUE(waitFor([&] { return heads.link().connected(); }));
    console.cycle().show();
    QString error;
    ASSERT_TRUE(console.runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
    console.cycle().btnOKClick(); // Run
    ASSERT_TRUE(console.cycle().state().recording);

    // The cyan panel of head 1: marks in order.
    const AlarmRegistry::PanelSlot &slot = console.alarms().panel(1, 1);
    QList<int> states;
    ASSERT_TRUE(waitFor([&] {
        if (states.isEmpty() || states.last() != slot.panelState)
            states << slot.panelState;
        return slot.panelState == AlarmRegistry::PanelAlarm;
    })) << "panel states seen: "
        << QStringList([&] {
               QStringList s;
               for (int v : states)
                   s << QString::number(v);
               return s;
           }())
               .join(' ')
               .toStdString();
    EXPECT_EQ(states.first(), 0);
    EXPECT_TRUE(states.contains(AlarmRegistry::PanelPrealarm));
    // Noise may carry the patch back across the alarm line for a moment; the drift brings it back.
    EXPECT_TRUE(waitFor([&] {
        return console.alarms().level() == AlarmRegistry::LevelAlarm
            && console.cycle().panels().slot(1, 1).deviationColour == ConsoleColours::Red
            && screen.colourButton[0][0]->text() == ConsoleReadingLink::markText(slot.mark)
            && console.cycle().display().statusLightColour == AlarmRegistry::Red;
    }));

    // The alarm list holds a pre-alarm and an alarm row.
    bool prealarmRow = false, alarmRow = false;
    const AlarmListModel &list = console.alarms().alarmList();
    for (int r = 1; r <= list.lastRow(); ++r) {
        // only the drifting panel leaves the tolerance
        prealarmRow |= list.cell(r, 2) == QLatin1String("3");
        alarmRow |= list.cell(r, 2) == QLatin1String("4");
    }
    QStringList rows;
    for (int r = 0; r <= list.lastRow(); ++r)
        rows << list.cell(r, 0) + QLatin1Char('|') + list.cell(r, 2) + QLatin1Char('|') + list.cell(r, 3);
    EXPECT_TRUE(prealarmRow) << rows.join(QLatin1String(" / ")).toStdString();
    EXPECT_TRUE(alarmRow);

    // The press records reached the OPC server's store.
    ASSERT_TRUE(waitFor([&] { return server.store().value(StorePlane::Density, 1, 1) > 0; }, 10000));
    EXPECT_EQ(server.store().value(StorePlane::Ink, 1, 1), 1.0);
    EXPECT_TRUE(press.connectedShown());

    // The job's records of the patch (fields and heads counted from 0 there): in tolerance,
    // pre-alarm, alarm.
    const QString folder = parts.ctx.settings().measFolder();
    console.cycle().StopJob();
    emulator.quit();
    QStringList recorded;
    {
        const QStringList files = QDir(folder).entryList({ QStringLiteral("*.DB") }, QDir::Files, QDir::Time);
        ASSERT_FALSE(files.isEmpty());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wired"));
        db.setDatabaseName(QDir(folder).filePath(files.first()));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select name from sqlite_master where type = 'table'")));
        ASSERT_TRUE(q.next());
        const QString table = q.value(0).toString();
        ASSERT_TRUE(q.exec(QStringLiteral("select alarm, prealarm from \"%1\" where FeldNr = 0 and MK = "
                                          "(select min(MK) from \"%1\") order by rowid")
                               .arg(table)));
        while (q.next()) {
            const QString state = q.value(0).toInt() ? QStringLiteral("alarm")
                : q.value(1).toInt()                 ? QStringLiteral("pre-alarm")
                                                     : QStringLiteral("in tolerance");
            if (recorded.isEmpty() || recorded.last() != state)
                recorded << state;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wired"));
    // Noise may carry the patch back and forth across a tolerance line before the drift settles
    // it, so the order of the first arrivals is what counts: in tolerance, then pre-alarm, then
    // alarm, and never an alarm before a pre-alarm.
    ASSERT_GE(recorded.size(), 3) << recorded.join(' ').toStdString();
    const qsizetype inTolerance = recorded.indexOf(QStringLiteral("in tolerance"));
    const qsizetype prealarm = recorded.indexOf(QStringLiteral("pre-alarm"));
    const qsizetype alarm = recorded.indexOf(QStringLiteral("alarm"));
    EXPECT_EQ(inTolerance, 0) << recorded.join(' ').toStdString();
    EXPECT_GT(prealarm, inTolerance) << recorded.join(' ').toStdString();
    EXPECT_GT(alarm, prealarm) << recorded.join(' ').toStdString();
}

} // namespace
