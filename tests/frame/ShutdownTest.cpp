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
        ShutdownSequence sequence(ctx, commands);
        QStringList order;
        using Step = ShutdownSequence::Step;
        // Registered out of order on purpose.
        for (Step step : { Step::CloseHeadLink, Step::DisconnectSerialPort, Step::StopTimers,
                 Step::CloseTables, Step::FreeMainPanels, Step::DisconnectSerialAgain, Step::FreePrintPress })
            sequence.add(step, [&order, step] { order.append(QString::number(static_cast<int>(step))); });
        bool logsOpen = false;
        sequence.add(Step::ReadPowerOff, [&] { logsOpen = true; });
        sequence.setPowerOffSource([&] { return c.shutdownBox; });
        QStringList events;
        sequence.setHideMainScreen([&] { events.append(QStringLiteral("hide")); });
        sequence.setReleaseInstance([&] { events.append(QStringLiteral("release")); });

        ctx.flags.configurationRequired = c.configurationRequired;
        EXPECT_EQ(sequence.run(), c.ending);
        EXPECT_EQ(order, (QStringList { "1", "3", "4", "5", "7", "8", "9" }));
        EXPECT_TRUE(logsOpen);
        EXPECT_EQ(commands.calls, c.commands);
        EXPECT_EQ(ctx.flags.powerOffAtClose, c.shutdownBox);
        if (c.ending == ShutdownSequence::Ending::Restart) {
            EXPECT_EQ(events, (QStringList { "hide", "release" }))
                << "the new program must find no running one";
        } else if (c.ending == ShutdownSequence::Ending::PowerOff) {
            EXPECT_EQ(events, QStringList { "hide" });
        }
    }
}

TEST(ShutdownSequence, PowerOffFollowsTheStoredShutdownBoxByDefault)
{
    test::TempHome home;
    test::TestContext ctx;
    RecordingCommands commands;
    ctx.settings().setShutdown(true);
    ShutdownSequence sequence(ctx, commands);
    EXPECT_EQ(sequence.run(), ShutdownSequence::Ending::PowerOff);
}

TEST(SystemCommands, PowerOffCommandIsASettingRunWithoutShell)
{
    test::TempHome home;
    test::TestContext ctx;
    EXPECT_EQ(ProcessSystemCommands::powerOffCommand(ctx.settings()), QStringLiteral("systemctl poweroff"));
    const QString marker = home.file(QStringLiteral("powered off"));
    ctx.settings().setText(QStringLiteral("Poweroffcmd"), QStringLiteral("touch \"%1\"").arg(marker));
    ProcessSystemCommands commands(ctx.fileStore);
    ASSERT_TRUE(commands.powerOff());
    EXPECT_TRUE(test::processEventsUntil([&] { return QFile::exists(marker); }))
        << "the quoted path is one argument";
    // Shell syntax is not interpreted.
    ctx.settings().setText(QStringLiteral("Poweroffcmd"), QStringLiteral("true; touch \"%1x\"").arg(marker));
    commands.powerOff();
    EXPECT_FALSE(QFile::exists(marker + QStringLiteral("x")));
    EXPECT_FALSE(ProcessSystemCommands::startDetached(QStringLiteral("   ")));
}

TEST(Delay, DeliversPendingEventsWhileWaiting)
{
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    Delay(0);
    EXPECT_TRUE(delivered);
    bool quitSeen = false;
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        quitSeen = true;
    });
    Delay(1);
    EXPECT_TRUE(quitSeen) << "a quit request does not cut the wait short or escape";
}

namespace
{

class MainScreenStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(logFolder());
        LanguageLoader::apply(ctx.texts, 1, test::languageDatabase(QStringLiteral("mainStartLang")), {});
        start.login = [this] {
            calls.append(QStringLiteral("login"));
            return loginOk;
        };
        start.configuration = [this] { calls.append(QStringLiteral("configuration")); };
        start.closeSplash = [this] { calls.append(QStringLiteral("splash closed")); };
        start.bringMainToFront = [this] { calls.append(QStringLiteral("front")); };
        start.startProgram = [this](const QString &program, const QString &folder) {
            calls.append(QStringLiteral("start ") + program + QStringLiteral(" in ") + folder);
        };
        start.database = [] { return QSqlDatabase(); };
    }
    test::TempHome home;
    test::TestContext ctx;
    test::RecordingDialogs &dialogs = ctx.dialogs;
    FrameDialogs frameDialogs;
    MainScreenStart start { ctx, frameDialogs };
    QStringList calls;
    bool loginOk = true;
};

} // namespace

TEST_F(MainScreenStartTest, DatabaseMissingLogsAsksForLoginResetsFoldersAndEnds)
{
    Settings settings = ctx.settings();
    settings.setNexodata(QStringLiteral("/nowhere/Data/"));
    settings.setNexomeas(QStringLiteral("/nowhere/Meas/"));
    ctx.flags.databaseMissing = true;
    ctx.flags.powerOffAtClose = true;
    start.run();
    ASSERT_FALSE(ctx.logs.errlog().lines().isEmpty());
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("favjobcheck"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("create table FavJob (Nr integer, Job varchar(60))"));
    start.database = [db] { return db; };
    loginOk = false;
    start.run();
    EXPECT_EQ(calls, (QStringList { "splash closed", "front", "login" }));
    EXPECT_TRUE(ctx.flags.terminationRequested);
    EXPECT_FALSE(start.checkFavJobWithMessage());
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("error: ") + ctx.texts.message(223) + QStringLiteral(" 2"));
}
