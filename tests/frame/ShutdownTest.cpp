/*
 * Tests the shutdown steps, the power-off system command, the Delay helper and MainScreenStart,
 * which runs the first showing of the main screen. Recording fakes take the place of the system
 * commands and the outside windows. Each outside step is appended as a string to a calls list, so
 * one list comparison checks both which steps ran and their order. ShutdownSequence runs against a
 * SingleInstance lock in a temporary home, and a new lock on the same name afterwards shows
 * whether the first was given up. MainScreenStartTest creates the log folder and loads language 1
 * before any run().
 */
#include "ConfigurationAccess.h"
#include "Delay.h"
#include "FrameTestSupport.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "MainScreenStart.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "ShutdownSequence.h"
#include "SingleInstance.h"
#include "SystemCommands.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Records restart, power off and program starts as readable strings and reports each as done
// without running anything.
class RecordingCommands final : public SystemCommands
{
public:
    bool restart() override
    {
        calls.append(QStringLiteral("restart"));
        return true;
    }
    bool powerOff() override
    {
        calls.append(QStringLiteral("power off"));
        return true;
    }
    bool startProgram(const QString &program, const QString &folder) override
    {
        calls.append(QStringLiteral("start ") + program + QStringLiteral(" in ") + folder);
        return true;
    }
    QStringList calls;
};

} // namespace

TEST(ShutdownSequence, StepsRunInOrderThenRestartOrPowerOff)
{
    struct Case {
        bool configurationRequired;
        bool shutdownBox;
        QStringList commands;
        ShutdownSequence::Ending ending;
    };
    // Neither flag ends normally with no command, and the shutdown box alone powers off. A
    // required configuration restarts whether or not the box is set, so restart takes precedence
    // over power-off.
    const Case cases[] = {
        { false, false, {}, ShutdownSequence::Ending::Normal },
        { false, true, { QStringLiteral("power off") }, ShutdownSequence::Ending::PowerOff },
        { true, false, { QStringLiteral("restart") }, ShutdownSequence::Ending::Restart },
        { true, true, { QStringLiteral("restart") }, ShutdownSequence::Ending::Restart },
    };
    for (const Case &c : cases) {
        test::TempHome home;
        test::TestContext ctx;
        RecordingCommands commands;
        // A unique name per case keeps the cases' locks apart. The lock is acquired before the run
        // so its release, or its absence, can be observed afterwards.
        const QString name = test::uniqueInstanceName();
        SingleInstance instance(name, nullptr, home.path());
        ASSERT_TRUE(instance.acquire());
        ShutdownSequence sequence(ctx, commands, instance);
        QStringList order;
        // Each step is recorded as its integer, so the expected list requires all ten steps, in
        // order, whatever ending follows.
        QObject::connect(&sequence, &ShutdownSequence::stepReached,
            [&](ShutdownSequence::Step step) { order.append(QString::number(static_cast<int>(step))); });
        QList<ShutdownSequence::Ending> leaving;
        // Checked inside the signal: leaving must be emitted before any system command is
        // recorded.
        QObject::connect(&sequence, &ShutdownSequence::leaving, [&](ShutdownSequence::Ending ending) {
            leaving.append(ending);
            EXPECT_TRUE(commands.calls.isEmpty()) << "the screen hides before the command runs";
        });

        ctx.settings().setShutdown(c.shutdownBox);
        ctx.flags.configurationRequired = c.configurationRequired;
        EXPECT_EQ(sequence.run(), c.ending);
        EXPECT_EQ(order, (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }));
        EXPECT_EQ(commands.calls, c.commands);
        // powerOffAtClose follows the stored shutdown box even when a required configuration turns
        // the ending into a restart.
        EXPECT_EQ(ctx.flags.powerOffAtClose, c.shutdownBox);
        // A normal ending emits no leaving signal; power-off and restart emit it exactly once,
        // carrying their ending.
        if (c.ending == ShutdownSequence::Ending::Normal)
            EXPECT_TRUE(leaving.isEmpty());
        else
            EXPECT_EQ(leaving, QList<ShutdownSequence::Ending> { c.ending });
        // Only a restart gives up the lock, so only then can a new instance acquire it. After the
        // other endings it is still held.
        SingleInstance next(name, nullptr, home.path());
        EXPECT_EQ(next.acquire(), c.ending == ShutdownSequence::Ending::Restart)
            << "the restarted program must find no running one";
    }
}

TEST(ShutdownSequence, PowerOffFollowsTheStoredShutdownBoxByDefault)
{
    test::TempHome home;
    test::TestContext ctx;
    RecordingCommands commands;
    // With no flags set and the lock never acquired, the stored shutdown box alone still makes
    // run() choose power-off.
    ctx.settings().setShutdown(true);
    SingleInstance instance(test::uniqueInstanceName(), nullptr, home.path());
    ShutdownSequence sequence(ctx, commands, instance);
    EXPECT_EQ(sequence.run(), ShutdownSequence::Ending::PowerOff);
}

TEST(SystemCommands, PowerOffCommandIsASettingRunWithoutShell)
{
    test::TempHome home;
    test::TestContext ctx;
    // With nothing stored under Poweroffcmd, the command is systemctl poweroff.
    EXPECT_EQ(ProcessSystemCommands::powerOffCommand(ctx.settings()), QStringLiteral("systemctl poweroff"));
    const QString marker = home.file(QStringLiteral("powered off"));
    // The marker path contains a space. Its quotes must keep it one argument to touch, or the file
    // would not appear under that name.
    ctx.settings().setText(QStringLiteral("Poweroffcmd"), QStringLiteral("touch \"%1\"").arg(marker));
    ProcessSystemCommands commands(ctx.fileStore);
    ASSERT_TRUE(commands.powerOff());
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(marker); })) << "the quoted path is one argument";
    // Shell syntax is not interpreted.
    ctx.settings().setText(QStringLiteral("Poweroffcmd"), QStringLiteral("true; touch \"%1x\"").arg(marker));
    // Without a shell the semicolon does not separate commands: the text is split into one program
    // and its arguments, so no file with the extra x appears.
    commands.powerOff();
    EXPECT_FALSE(QFile::exists(marker + QStringLiteral("x")));
    // A command made only of spaces has no program, so it does not start and false is returned.
    EXPECT_FALSE(ProcessSystemCommands::startDetached(QStringLiteral("   ")));
}

TEST(Delay, DeliversPendingEventsWhileWaiting)
{
    bool delivered = false;
    // Even a zero wait processes pending events, so a zero-delay timer queued before Delay(0) has
    // fired by the time it returns.
    QTimer::singleShot(0, [&] { delivered = true; });
    Delay(0);
    EXPECT_TRUE(delivered);
    bool quitSeen = false;
    // The timer calls quit() during the wait. Delay must still deliver it and return normally,
    // with the test going on afterwards.
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        quitSeen = true;
    });
    Delay(1);
    EXPECT_TRUE(quitSeen) << "a quit request does not cut the wait short or escape";
}

namespace
{

// Records the first show's outside steps, in the order they come.
class FirstShowRecorder final : public ConfigurationAccess, public FirstShowWindows, public SystemCommands
{
public:
    // The answer comes from loginOk, so a test can refuse the login. The overrides are const,
    // which is why calls is mutable.
    bool showLogin() const override
    {
        calls.append(QStringLiteral("login"));
        return loginOk;
    }
    bool showConfiguration() const override
    {
        calls.append(QStringLiteral("configuration"));
        return true;
    }
    void closeSplash() override { calls.append(QStringLiteral("splash closed")); }
    void bringMainToFront() override { calls.append(QStringLiteral("front")); }
    bool restart() override { return false; }
    bool powerOff() override { return false; }
    bool startProgram(const QString &program, const QString &folder) override
    {
        calls.append(QStringLiteral("start ") + program + QStringLiteral(" in ") + folder);
        return true;
    }
    mutable QStringList calls;
    bool loginOk = true;
};

class MainScreenStartTest : public ::testing::Test
{
protected:
    // The log folder must exist before run() so its error log can be written. Language 1 gives the
    // message texts the tests compare with.
    void SetUp() override
    {
        QDir().mkpath(logFolder());
        LanguageLoader::apply(ctx.texts, 1, test::languageDatabase(QStringLiteral("mainStartLang")), {});
    }
    test::TempHome home;
    test::TestContext ctx;
    test::RecordingDialogs &dialogs = ctx.dialogs;
    FirstShowRecorder recorder;
    QStringList &calls = recorder.calls;
    // No data database is open under this connection name.
    MainScreenStart start { ctx, recorder, recorder, recorder, QStringLiteral("mainStartNoData") };
};

} // namespace

TEST_F(MainScreenStartTest, DatabaseMissingLogsAsksForLoginResetsFoldersAndEnds)
{
    Settings settings = ctx.settings();
    settings.setNexodata(QStringLiteral("/nowhere/Data/"));
    settings.setNexomeas(QStringLiteral("/nowhere/Meas/"));
    // With the data database missing, run() logs message 222 and shows message 75 as an error. It
    // asks for login and then configuration before closing the splash, clears both folder
    // settings, requests termination and turns power-off at close off.
    ctx.flags.databaseMissing = true;
    ctx.flags.powerOffAtClose = true;
    start.run();
    ASSERT_FALSE(ctx.logs.errlog().lines().isEmpty());
    // The text of an error log line starts at its third tab-separated field.
    EXPECT_EQ(ctx.logs.errlog().lines().last().section(QLatin1Char('\t'), 2), ctx.texts.message(222));
    EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("error: ") + ctx.texts.message(75) });
    EXPECT_EQ(calls, (QStringList { "login", "configuration", "splash closed" }));
    EXPECT_EQ(settings.nexodata(), QString());
    EXPECT_EQ(settings.nexomeas(), QString());
    EXPECT_TRUE(ctx.flags.terminationRequested);
    EXPECT_FALSE(ctx.flags.powerOffAtClose);
}

TEST_F(MainScreenStartTest, NormalStartClosesSplashAndStartsTheToolProgram)
{
    Settings settings = ctx.settings();
    // Noreport 1 sets reportsDisabled. With Startprgfile on, the path in eDirPrg is started in its
    // own folder, /opt/tool/run in /opt/tool, after the splash closes and the main window is
    // brought to the front.
    settings.setText(QStringLiteral("Noreport"), QStringLiteral("1"));
    settings.setStartprgfile(true);
    settings.setEditField(QStringLiteral("eDirPrg"), QStringLiteral("/opt/tool/run"));
    start.run();
    EXPECT_TRUE(ctx.flags.reportsDisabled);
    EXPECT_EQ(calls, (QStringList { "splash closed", "front", "start /opt/tool/run in /opt/tool" }));
    EXPECT_FALSE(ctx.flags.terminationRequested);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MainScreenStartTest, FavouriteTableWithWrongFieldCountEndsAfterLogin)
{
    // An in-memory SQLite database under its own connection name holds a FavJob table with only
    // two fields, and MainScreenStart is given that connection name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("favjobcheck"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("create table FavJob (Nr integer, Job varchar(60))"));
    MainScreenStart withTable { ctx, recorder, recorder, recorder, QStringLiteral("favjobcheck") };
    // With the login refused, run() stops right after the login and requests termination.
    recorder.loginOk = false;
    withTable.run();
    EXPECT_EQ(calls, (QStringList { "splash closed", "front", "login" }));
    EXPECT_TRUE(ctx.flags.terminationRequested);
    // The check fails and shows message 223 followed by the number of fields found, here 2.
    EXPECT_FALSE(withTable.checkFavJobWithMessage());
    EXPECT_EQ(
        dialogs.shown.last(), QStringLiteral("error: ") + ctx.texts.message(223) + QStringLiteral(" 2"));
}
