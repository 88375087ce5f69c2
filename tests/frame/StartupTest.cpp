/*
 * Runs StartupSequence::start() with a fixed display, a fixed printer list, a counting login and
 * configuration access and screen callbacks from test::ScreensByStep, so each step's order and
 * outcome can be seen without real hardware. The fixture holds one SingleInstance lock in a
 * temporary home, and tests that start more than once release it between starts. Errors reach
 * RecordingDialogs as "error: " plus the message text. errlogTexts reads back the error log's text
 * column, so tests compare both with message numbers from the language database.
 */
#include "ConfigurationAccess.h"
#include "DisplayCheck.h"
#include "FrameTestSupport.h"
#include "LanguageTexts.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StartupSequence.h"
#include "TestSupport.h"
#include "TfrmSplash.h"

#include <QFile>
#include <QList>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::RecordingDialogs;

namespace
{

// Reports the DPI and screen size it was built with, so each display check can be driven case by
// case.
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

// Returns the printer names it was built with; an empty list gives start() no printer at all.
class FixedPrinters final : public PrinterList
{
public:
    explicit FixedPrinters(QStringList names)
        : names_(std::move(names))
    {
    }
    QStringList printerNames() const override { return names_; }

private:
    QStringList names_;
};

// The login and configuration of the first start, counted; the login answers as told.
class CountingAccess final : public ConfigurationAccess
{
public:
    bool showLogin() const override
    {
        ++logins;
        // When onLogin is set, it decides the answer and can run code while the login is open.
        // Otherwise the fixed answer is returned.
        return onLogin ? onLogin() : answer;
    }
    bool showConfiguration() const override
    {
        ++configurations;
        return true;
    }
    mutable int logins = 0;
    mutable int configurations = 0;
    bool answer = false;
    std::function<bool()> onLogin;
};

class StartupTest : public ::testing::Test
{
protected:
    // Every question is answered yes. The startupLang language database is created here so
    // services() can name its connection.
    void SetUp() override
    {
        ctx.dialogs.answer = true;
        test::languageDatabase(QStringLiteral("startupLang"));
    }
    // Unless a test passes another list, the printers are onePrinter, holding one printer named P.
    StartupSequence::Services services(const DisplayMetrics *display, const PrinterList *printers = nullptr)
    {
        StartupSequence::Services s;
        s.display = display;
        s.printers = printers ? printers : &onePrinter;
        s.languageConnection = QStringLiteral("startupLang");
        return s;
    }
    // Keeps each error log line from its third tab-separated field on, dropping the leading
    // fields.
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
    const FixedPrinters onePrinter { { QStringLiteral("P") } };
    const QString instanceName = test::uniqueInstanceName();
    SingleInstance instance { instanceName, nullptr, home.path() };
    test::ScreensByStep screens;
    CountingAccess access;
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
    // A DPI other than 96 logs error 13.1 and shows message 84. A size under 1024 by 768 in either
    // direction logs 13.2 and shows message 85: 1024x600 and 800x800 fail, while 1280x1024 passes.
    // When both checks fail, both entries appear, DPI first.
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
        // Dialogs and flags are reset for each case. powerOffAtClose is set so a failing check can
        // be seen clearing it.
        dialogs.shown.clear();
        ctx.flags.terminationRequested = false;
        ctx.flags = ProcessFlags {};
        ctx.flags.powerOffAtClose = true;
        // With Mkcount 2 stored, each case whose display passes runs through to the message loop.
        ctx.settings().setMkcount(2);
        const FixedDisplay display(c.dpi, c.size);
        StartupSequence startup(ctx, access, instance, screens, services(&display));
        const auto outcome = startup.start();

        EXPECT_EQ(errlogTexts(), c.log);
        QStringList expectedShown;
        for (int message : c.messages)
            expectedShown.append(QStringLiteral("error: ") + ctx.texts.message(message));
        EXPECT_EQ(dialogs.shown, expectedShown);
        // Any failed check ends the start: termination is requested, power-off at close is cleared
        // and the splash is hidden.
        if (c.messages.isEmpty()) {
            EXPECT_EQ(outcome, StartupSequence::Outcome::RunLoop);
            EXPECT_FALSE(ctx.flags.terminationRequested);
        } else {
            EXPECT_EQ(outcome, StartupSequence::Outcome::Ended);
            EXPECT_TRUE(ctx.flags.terminationRequested);
            EXPECT_FALSE(ctx.flags.powerOffAtClose);
            EXPECT_FALSE(startup.splash()->isVisible());
        }
        // The lock is released after each case so the next start can acquire it again.
        instance.release();
    }
    EXPECT_FALSE(ctx.texts.message(84).isEmpty());
    EXPECT_NE(ctx.texts.message(84), ctx.texts.message(85));
}

TEST_F(StartupTest, SecondInstanceExitsAndRaisesTheFirst)
{
    const FixedDisplay display(96, { 1024, 768 });
    int shows = 0;
    StartupSequence running(ctx, access, instance, screens, services(&display));
    // showMain counts how often the running copy is asked to show its main window.
    screens.showMain = [&] { ++shows; };
    int createdByFirst = 0;
    screens.screens.insert(StartupStep::MainScreen, [&] { ++createdByFirst; });
    ASSERT_EQ(running.start(), StartupSequence::Outcome::RunLoop);

    SingleInstance sameName(instanceName, nullptr, home.path());
    test::ScreensByStep secondScreens;
    // A second sequence on the same name and home must return SecondInstance before creating any
    // screen. Its request makes the first copy show its main window once, through the event loop.
    StartupSequence duplicate(ctx, access, sameName, secondScreens, services(&display));
    int createdBySecond = 0;
    secondScreens.screens.insert(StartupStep::MainScreen, [&] { ++createdBySecond; });
    EXPECT_EQ(duplicate.start(), StartupSequence::Outcome::SecondInstance);
    EXPECT_EQ(createdBySecond, 0) << "nothing else is created";
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }));
    EXPECT_EQ(createdByFirst, 1);

    // Once the first has ended, the next start runs.
    instance.release();
    StartupSequence next(ctx, access, sameName, secondScreens, services(&display));
    EXPECT_EQ(next.start(), StartupSequence::Outcome::RunLoop);
}

TEST_F(StartupTest, ScreensAreCreatedInTheFixedOrderAndReportsWithPdfPrinter)
{
    const FixedDisplay display(96, { 1024, 768 });
    const FixedPrinters noPrinter { {} };
    StartupSequence startup(ctx, access, instance, screens, services(&display, &noPrinter));
    QList<StartupStep> order;
    // Recorders are registered in an order different from the expected one, so the recorded order
    // comes from start() alone.
    for (const StartupStep step :
        { StartupStep::ProgressWindow, StartupStep::ConfirmationBox, StartupStep::DataModule,
            StartupStep::MainScreen, StartupStep::Keyboard, StartupStep::Login, StartupStep::InformationBox })
        screens.screens.insert(step, [&order, step] { order.append(step); });
    QList<ReportScreen> reports;
    for (const ReportScreen screen : StartupSequence::reportScreenOrder())
        screens.reportScreens.insert(screen, [&reports, screen] { reports.append(screen); });
    bool previewRegistered = false;
    // The preview callback asserts that all seven screens already exist when it runs.
    screens.preview = [&] {
        previewRegistered = true;
        EXPECT_EQ(order.size(), 7) << "after every screen";
    };
    ASSERT_EQ(startup.start(), StartupSequence::Outcome::RunLoop);
    EXPECT_EQ(order,
        (QList<StartupStep> { StartupStep::MainScreen, StartupStep::Login, StartupStep::DataModule,
            StartupStep::InformationBox, StartupStep::Keyboard, StartupStep::ConfirmationBox,
            StartupStep::ProgressWindow }));
    EXPECT_TRUE(previewRegistered);
    // With no printer, start() switches to the PDF printer. It still creates every report screen
    // in reportScreenOrder() and leaves reports enabled.
    EXPECT_TRUE(startup.usingPdfPrinter());
    EXPECT_TRUE(std::ranges::equal(reports, StartupSequence::reportScreenOrder()))
        << "the PDF printer keeps reports on";
    EXPECT_FALSE(ctx.flags.reportsDisabled);
}

TEST_F(StartupTest, FailingReportScreenDisablesReportsOnly)
{
    const FixedDisplay display(96, { 1024, 768 });
    StartupSequence startup(ctx, access, instance, screens, services(&display));
    // A report screen that throws is caught. Reports are disabled, the start still reaches the
    // message loop, and no PDF printer is chosen because one printer exists.
    screens.reportScreens.insert(
        ReportScreen::Measurements, [] { throw std::runtime_error("no printer driver"); });
    EXPECT_EQ(startup.start(), StartupSequence::Outcome::RunLoop);
    EXPECT_TRUE(ctx.flags.reportsDisabled);
    EXPECT_FALSE(startup.usingPdfPrinter());
}

TEST_F(StartupTest, MissingLanguageTablesEndTheProgramWithMessage220)
{
    const FixedDisplay display(96, { 1024, 768 });
    auto s = services(&display);
    // With a connection name that has no language database behind it, start() ends with exactly
    // one error dialog and one error log line.
    s.languageConnection = QStringLiteral("startupNoLanguage");
    StartupSequence startup(ctx, access, instance, screens, s);
    EXPECT_EQ(startup.start(), StartupSequence::Outcome::Ended);
    EXPECT_TRUE(ctx.flags.terminationRequested);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("error: ")));
    EXPECT_EQ(errlogTexts().size(), 1);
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
    // Login accepted: configuration is shown once and configurationRequired stays set. Login
    // refused: configuration is not shown, the flag is cleared and termination is requested. In
    // both cases info message 21 is shown once, the main window is closed, noreport is stored as 0
    // and no message loop runs.
    for (const Case &c : { Case { true, true, true, false }, Case { false, false, false, true } }) {
        SCOPED_TRACE(c.loginOk);
        ctx.flags.terminationRequested = false;
        dialogs.shown.clear();
        CountingAccess caseAccess;
        caseAccess.answer = c.loginOk;
        StartupSequence startup(ctx, caseAccess, instance, screens, services(&display));
        bool mainClosed = false;
        screens.closeMain = [&] { mainClosed = true; };
        // The main-screen callback sets configurationRequired, which puts these starts on the
        // first-start path with its login.
        screens.screens.insert(StartupStep::MainScreen, [this] { ctx.flags.configurationRequired = true; });

        EXPECT_EQ(startup.start(), StartupSequence::Outcome::Ended) << "no message loop";
        EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("info: ") + ctx.texts.message(21) });
        EXPECT_EQ(caseAccess.logins, 1);
        EXPECT_EQ(caseAccess.configurations == 1, c.configurationShown);
        EXPECT_EQ(ctx.flags.configurationRequired, c.stillRequired);
        EXPECT_EQ(ctx.flags.terminationRequested, c.terminated);
        EXPECT_TRUE(mainClosed);
        EXPECT_EQ(ctx.settings().text(QStringLiteral("noreport")), QStringLiteral("0"));
        instance.release();
    }
}

// A second start while the first copy still shows a box of its start (here the first-start
// login) brings nothing else up: the main window waits for its turn.
TEST_F(StartupTest, SecondStartDuringAStartupBoxDoesNotShowTheMainWindow)
{
    const FixedDisplay display(96, { 1024, 768 });
    int shows = 0;
    int secondStarts = 0;
    // While the first copy's login is open, a second start on the same name runs. It must return
    // SecondInstance, and the first copy must receive showRequested while the box is still up. The
    // login then refuses, and showMain is never called.
    access.onLogin = [&] {
        bool requested = false;
        QObject::connect(&instance, &SingleInstance::showRequested, [&] { requested = true; });
        SingleInstance sameName(instanceName, nullptr, home.path());
        test::ScreensByStep secondScreens;
        StartupSequence duplicate(ctx, access, sameName, secondScreens, services(&display));
        if (duplicate.start() == StartupSequence::Outcome::SecondInstance)
            ++secondStarts;
        // the request is handled while the box is up
        EXPECT_TRUE(test::waitUntil([&] { return requested; }));
        return false;
    };
    StartupSequence running(ctx, access, instance, screens, services(&display));
    screens.showMain = [&] { ++shows; };
    screens.screens.insert(StartupStep::MainScreen, [this] { ctx.flags.configurationRequired = true; });
    EXPECT_EQ(running.start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(secondStarts, 1);
    EXPECT_EQ(shows, 0);
}

// A log folder that cannot be made and a log that cannot be created, raised before the box and
// the language exist, are shown once they do, with their language text.
TEST_F(StartupTest, EarlyFailuresAreShownOnceTheBoxAndTheLanguageExist)
{
    {
        // A plain file named LOG sits where the log folder belongs, so making that folder fails
        // and so does creating Errlog.txt in it.
        QFile blocker(home.file(QStringLiteral("LOG")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the log folder belongs
    }
    const FixedDisplay display(96, { 1024, 768 });
    // The program's dialogs hold what comes before the box and the language.
    ProgramDialogs programDialogs(ctx.texts);
    programDialogs.attach(&ctx.dialogs);
    ProgramLogs logs(programDialogs);
    const ProgramContext early { ctx.fileStore, ctx.flags, ctx.texts, programDialogs, logs, ctx.login };
    // Messages raised while held are kept back, and start() must show them once the box and
    // language exist, leaving none held at the end.
    programDialogs.holdMessages();
    StartupSequence::Services s = services(&display);
    s.programDialogs = &programDialogs;
    StartupSequence startup(early, access, instance, screens, s);
    // Writing the error log from the main-screen step makes creating Errlog.txt fail after the
    // language has loaded.
    screens.screens.insert(StartupStep::MainScreen, [&] { logs.writeErrlog(QStringLiteral("early")); });
    startup.start();
    const QString noFolder = ctx.texts.message(218);
    ASSERT_FALSE(noFolder.isEmpty());
    ASSERT_GE(dialogs.shown.size(), 2) << dialogs.shown.join('\n').toStdString();
    // The folder failure is shown first, as message 218 followed by a space and further detail.
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("error: ") + noFolder + QLatin1Char(' ')))
        << dialogs.shown[0].toStdString();
    EXPECT_TRUE(dialogs.shown.contains(
        QStringLiteral("error: Could not create ") + logFolder() + QStringLiteral("Errlog.txt!")))
        << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(programDialogs.takeHeldMessages().isEmpty());
}
