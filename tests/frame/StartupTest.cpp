#include "ConfigurationVisit.h"
#include "DisplayCheck.h"
#include "FrameTestSupport.h"
#include "LanguageTexts.h"
#include "ProgramFolder.h"
#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "StartupSequence.h"
#include "TestSupport.h"
#include "TfrmSplash.h"

#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::RecordingDialogs;

namespace
{

class FixedDisplay final : public DisplayMetrics
{
public:
    FixedDisplay(int dpi, QSize size)
        : dpi_(dpi)
        , size_(size)
    {
    }
    int dotsPerInch() const override { return dpi_; }
    QSize screenSize() const override { return size_; }

private:
    int dpi_;
    QSize size_;
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override { ctx.dialogs.answer = true; }
    StartupSequence::Services services(
        const DisplayMetrics *display, QStringList printers = { QStringLiteral("P") })
    {
        StartupSequence::Services s;
        s.display = display;
        s.printers = [printers] { return printers; };
        s.languageDatabase = [] { return test::languageDatabase(QStringLiteral("startupLang")); };
        s.login = [this] {
            ++logins;
            return loginAnswer;
        };
        s.instanceName = QStringLiteral("TintorTest-") + QUuid::createUuid().toString(QUuid::Id128);
        return s;
    }
    QStringList errlogTexts()
    {
        QStringList texts;
        for (const QString &line : ctx.logs.errlog().lines())
            texts.append(line.section(QLatin1Char('\t'), 2));
        return texts;
    }

    test::TempHome home;
    test::TestContext ctx;
    RecordingDialogs &dialogs = ctx.dialogs;
    FrameDialogs frameDialogs;
    int logins = 0;
    bool loginAnswer = false;
};

} // namespace

TEST_F(StartupTest, DisplayChecksLogAndShowEachFailureInOrder)
{
    struct Case {
        int dpi;
        QSize size;
        QStringList log;
        QList<int> messages;
    };
    const Case cases[] = {
        { 96, { 1024, 768 }, {}, {} },
        { 96, { 1280, 1024 }, {}, {} },
        { 120, { 1024, 768 }, { QStringLiteral("Error 13.1 Wrong DPI Settings") }, { 84 } },
        { 96, { 1024, 600 }, { QStringLiteral("Error 13.2 Screen Resolution") }, { 85 } },
        { 96, { 800, 800 }, { QStringLiteral("Error 13.2 Screen Resolution") }, { 85 } },
        { 120, { 800, 600 },
            { QStringLiteral("Error 13.1 Wrong DPI Settings"),
                QStringLiteral("Error 13.2 Screen Resolution") },
            { 84, 85 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        test::TempHome caseHome;
        dialogs.shown.clear();
        ctx.flags.terminationRequested = false;
        ctx.flags = ProcessFlags {};
        ctx.flags.powerOffAtClose = true;
        ctx.settings().setMkcount(2);
        const FixedDisplay display(c.dpi, c.size);
        StartupSequence startup(ctx, frameDialogs, services(&display));
        const auto outcome = startup.start();

        EXPECT_EQ(errlogTexts(), c.log);
        QStringList expectedShown;
        for (int message : c.messages)
            expectedShown.append(QStringLiteral("error: ") + ctx.texts.message(message));
        EXPECT_EQ(dialogs.shown, expectedShown);
        if (c.messages.isEmpty()) {
            EXPECT_EQ(outcome, StartupSequence::Outcome::RunLoop);
            EXPECT_FALSE(ctx.flags.terminationRequested);
        } else {
            EXPECT_EQ(outcome, StartupSequence::Outcome::Ended);
            EXPECT_TRUE(ctx.flags.terminationRequested);
            EXPECT_FALSE(ctx.flags.powerOffAtClose);
            EXPECT_FALSE(startup.splash()->isVisible());
        }
        startup.instance().release();
    }
    EXPECT_FALSE(ctx.texts.message(84).isEmpty());
    EXPECT_NE(ctx.texts.message(84), ctx.texts.message(85));
}

TEST_F(StartupTest, SecondInstanceExitsAndRaisesTheFirst)
{
    const FixedDisplay display(96, { 1024, 768 });
    auto first = services(&display);
    int shows = 0;
    StartupSequence running(ctx, frameDialogs, first);
    running.setShowMainWindow([&] { ++shows; });
    int createdByFirst = 0;
    running.registerScreen(QStringLiteral("TFrmMain"), [&] { ++createdByFirst; });
    ASSERT_EQ(running.start(), StartupSequence::Outcome::RunLoop);

    auto second = first; // same program name
    StartupSequence duplicate(ctx, frameDialogs, second);
    int createdBySecond = 0;
    duplicate.registerScreen(QStringLiteral("TFrmMain"), [&] { ++createdBySecond; });
    EXPECT_EQ(duplicate.start(), StartupSequence::Outcome::SecondInstance);
    EXPECT_EQ(createdBySecond, 0) << "nothing else is created";
    EXPECT_TRUE(test::processEventsUntil([&] { return shows == 1; }));
    EXPECT_EQ(createdByFirst, 1);

    // Once the first has ended, the next start runs.
    running.instance().release();
    StartupSequence next(ctx, frameDialogs, second);
    EXPECT_EQ(next.start(), StartupSequence::Outcome::RunLoop);
    next.instance().release();
}

TEST_F(StartupTest, ScreensAreCreatedInTheFixedOrderAndReportsWithPdfPrinter)
{
    const FixedDisplay display(96, { 1024, 768 });
    StartupSequence startup(ctx, frameDialogs, services(&display, {}));
    QStringList order;
    for (const char *name :
        { "TFrmProgress", "TFrmConfirm", "TTinDataDm", "TFrmMain", "TfrmKeyboard", "TFrmPass", "TFrmInfo" })
        startup.registerScreen(
            QString::fromLatin1(name), [&order, name] { order.append(QString::fromLatin1(name)); });
    QStringList reports;
    for (const QString &name : StartupSequence::reportScreenOrder())
        startup.registerReportScreen(name, [&reports, name] { reports.append(name); });
    bool previewRegistered = false;
    startup.setPreviewRegistration([&] {
        previewRegistered = true;
        EXPECT_EQ(order.size(), 7) << "after every screen";
    });
    ASSERT_EQ(startup.start(), StartupSequence::Outcome::RunLoop);
    EXPECT_EQ(order,
        (QStringList { "TFrmMain", "TFrmPass", "TTinDataDm", "TFrmInfo", "TfrmKeyboard", "TFrmConfirm",
            "TFrmProgress" }));
    EXPECT_TRUE(previewRegistered);
    EXPECT_TRUE(startup.usingPdfPrinter());
    EXPECT_EQ(reports, StartupSequence::reportScreenOrder()) << "the PDF printer keeps reports on";
    EXPECT_FALSE(ctx.flags.reportsDisabled);
    startup.instance().release();
}

TEST_F(StartupTest, FailingReportScreenDisablesReportsOnly)
{
    const FixedDisplay display(96, { 1024, 768 });
    StartupSequence startup(ctx, frameDialogs, services(&display));
    startup.registerReportScreen(
        QStringLiteral("TReportMeas"), [] { throw std::runtime_error("no printer driver"); });
    EXPECT_EQ(startup.start(), StartupSequence::Outcome::RunLoop);
    EXPECT_TRUE(ctx.flags.reportsDisabled);
    EXPECT_FALSE(startup.usingPdfPrinter());
    startup.instance().release();
}

TEST_F(StartupTest, MissingLanguageTablesEndTheProgramWithMessage220)
{
    const FixedDisplay display(96, { 1024, 768 });
    auto s = services(&display);
    s.languageDatabase = [] { return QSqlDatabase(); };
    StartupSequence startup(ctx, frameDialogs, s);
    EXPECT_EQ(startup.start(), StartupSequence::Outcome::Ended);
    EXPECT_TRUE(ctx.flags.terminationRequested);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("error: ")));
    EXPECT_EQ(errlogTexts().size(), 1);
    startup.instance().release();
}

TEST_F(StartupTest, FirstStartConfiguration)
{
    const FixedDisplay display(96, { 1024, 768 });
    struct Case {
        bool loginOk;
        bool configurationShown;
        bool stillRequired; // the shutdown then restarts the program
        bool terminated;
    };
    for (const Case &c : { Case { true, true, true, false }, Case { false, false, false, true } }) {
        SCOPED_TRACE(c.loginOk);
        ctx.flags.terminationRequested = false;
        dialogs.shown.clear();
        logins = 0;
        loginAnswer = c.loginOk;
        struct Configuration final : ConfigurationVisit {
            void showConfiguration() override { shown = true; }
            bool shown = false;
        } configuration;
        frameDialogs.configuration = &configuration;
        StartupSequence startup(ctx, frameDialogs, services(&display));
        bool mainClosed = false;
        startup.setCloseMainScreen([&] { mainClosed = true; });
        startup.registerScreen(
            QStringLiteral("TFrmMain"), [this] { ctx.flags.configurationRequired = true; });

        EXPECT_EQ(startup.start(), StartupSequence::Outcome::Ended) << "no message loop";
        EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("info: ") + ctx.texts.message(21) });
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(configuration.shown, c.configurationShown);
        EXPECT_EQ(ctx.flags.configurationRequired, c.stillRequired);
        EXPECT_EQ(ctx.flags.terminationRequested, c.terminated);
        EXPECT_TRUE(mainClosed);
        EXPECT_EQ(ctx.settings().text(QStringLiteral("noreport")), QStringLiteral("0"));
        startup.instance().release();
    }
}

// A second start while the first copy still shows a box of its start (here the first-start
// login) brings nothing else up: the main window waits for its turn.
TEST_F(StartupTest, SecondStartDuringAStartupBoxDoesNotShowTheMainWindow)
{
    const FixedDisplay display(96, { 1024, 768 });
    auto first = services(&display);
    int shows = 0;
    int secondStarts = 0;
    StartupSequence *runningSequence = nullptr;
    first.login = [&] {
        bool requested = false;
        QObject::connect(&runningSequence->instance(), &SingleInstance::showRequested, [&] { requested = true; });
        StartupSequence duplicate(ctx, frameDialogs, first);
        if (duplicate.start() == StartupSequence::Outcome::SecondInstance)
            ++secondStarts;
        // the request is handled while the box is up
        EXPECT_TRUE(test::processEventsUntil([&] { return requested; }));
        return false;
    };
    StartupSequence running(ctx, frameDialogs, first);
    runningSequence = &running;
    running.setShowMainWindow([&] { ++shows; });
    running.registerScreen(QStringLiteral("TFrmMain"), [this] { ctx.flags.configurationRequired = true; });
    EXPECT_EQ(running.start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(secondStarts, 1);
    EXPECT_EQ(shows, 0);
    running.instance().release();
}

// A log folder that cannot be made and a log that cannot be created, raised before the box and
// the language exist, are shown once they do, with their language text.
TEST_F(StartupTest, EarlyFailuresAreShownOnceTheBoxAndTheLanguageExist)
{
    {
        QFile blocker(home.file(QStringLiteral("LOG")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the log folder belongs
    }
    const FixedDisplay display(96, { 1024, 768 });
    // The program's dialogs hold what comes before the box and the language.
    ProgramDialogs programDialogs(ctx.texts);
    programDialogs.attach(&ctx.dialogs);
    ProgramLogs logs(programDialogs);
    const ProgramContext early { ctx.fileStore, ctx.flags, ctx.texts, programDialogs, logs, ctx.login };
    programDialogs.holdMessages();
    StartupSequence::Services s = services(&display);
    s.programDialogs = &programDialogs;
    StartupSequence startup(early, frameDialogs, s);
    startup.registerScreen(QStringLiteral("TFrmMain"), [&] { logs.writeErrlog(QStringLiteral("early")); });
    startup.start();
    startup.instance().release();
    const QString noFolder = ctx.texts.message(218);
    ASSERT_FALSE(noFolder.isEmpty());
    ASSERT_GE(dialogs.shown.size(), 2) << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("error: ") + noFolder + QLatin1Char(' ')))
        << dialogs.shown[0].toStdString();
    EXPECT_TRUE(dialogs.shown.contains(
        QStringLiteral("error: Could not create ") + logFolder() + QStringLiteral("Errlog.txt!")))
        << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(programDialogs.takeHeldMessages().isEmpty());
}
