// The program as composed, its demo job running on two emulated heads: the emulator dies (its
// pseudo-terminal hangs up). The console says so at once — status line, head images, error and
// connection log — and says it again when a new emulator answers on the same terminal path.
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "DisplayCheck.h"
#include "HeadService.h"
#include "LanguageTexts.h"
#include "ProgramFolder.h"
#include "ProgramServices.h"
#include "Settings.h"
#include "TFrmMain.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Reads a log by name from the log folder, adding ".txt"; a log that cannot be opened reads as
// empty text, so a `contains` check on it fails instead of the test stopping.
QString logText(const QString &name)
{
    QFile file(logFolder() + name + QStringLiteral(".txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(HeadLinkLossProgramTest, ALostHeadLinkIsShownAndLoggedAtOnceAndSoIsItsReturn)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    auto emulator = std::make_unique<HeadEmulatorProcess>();
    ASSERT_TRUE(emulator->start(link, { "--heads", "2" }, 30000));
    qputenv("TINTOR_HEAD_DEVICE", link.toLocal8Bit());

    ProgramServices services;
    services.context().settings().setSystem(false);
    GoodDisplay display;
    StepHeadClock clock;
    // The program gets this clock as its head clock, so the time it measures for a silent head is
    // the time that `followClockUntil` adds, at most 250 ms per step.
    clock.realWaits = true;
    TintorProgram program(
        services, QStringLiteral("Demo"), { .display = &display, .headClock = &clock }, true);
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);
    const LanguageTexts &texts = services.context().texts;
    // While measuring, the status line shows language message 272 with a leading space, and the
    // test compares it exactly.
    const QString measuring = QLatin1Char(' ') + texts.message(272);
    auto *status = program.mainScreen()->findChild<QLabel *>(QStringLiteral("StatusMsgPanel"));
    ASSERT_NE(status, nullptr);
    // The test first waits for the run to record. It then waits for the measuring status and for
    // more than two entries in `history(1, 1)`, so the kill below hits a run whose evaluated data
    // is already flowing.
    ASSERT_TRUE(followClockUntil(clock, [&] { return console->cycle().state().recording; }));
    ASSERT_TRUE(followClockUntil(
        clock, [&] { return status->text() == measuring && console->evaluation().history(1, 1).size() > 2; },
        60000))
        << status->text().toStdString();

    // The injected time at the kill is kept so that the time until the loss is shown can be
    // checked in the program's own clock.
    const uint32_t killed = clock.ms;
    emulator->kill();
    ASSERT_TRUE(followClockUntil(clock, [&] { return status->text() == RunSupervisor::headLinkLostText(); }))
        << status->text().toStdString();
    // Well within the time after which a silent head is reported.
    EXPECT_LT(clock.ms - killed, RunSupervisor::SilentAfter);
    EXPECT_TRUE(console->cycle().state().headLinkLost);
    EXPECT_FALSE(program.headService()->link().connected());
    // `isVisibleTo` checks visibility relative to the main screen, so the check holds even when
    // the main screen itself is not shown on a display.
    for (const char *name : { "TinC1Err", "TinC2Err" }) {
        auto *lost = program.mainScreen()->findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(lost, nullptr);
        EXPECT_TRUE(lost->isVisibleTo(program.mainScreen())) << name;
    }
    // The same line must reach both the error log and the connection log.
    const QString lostLine = QStringLiteral("Head link lost (Device 1): no data from the heads");
    EXPECT_TRUE(logText(QStringLiteral("Errlog")).contains(lostLine));
    EXPECT_TRUE(logText(QStringLiteral("Connlog")).contains(lostLine));

    // A new emulator on the same path: the link is found again and the run measures on.
    emulator = std::make_unique<HeadEmulatorProcess>();
    // The new emulator takes the same link path. The program is not told about it, so finding the
    // link again is up to the program.
    ASSERT_TRUE(emulator->start(link, { "--heads", "2" }, 30000));
    ASSERT_TRUE(followClockUntil(clock, [&] { return !console->cycle().state().headLinkLost; }));
    EXPECT_TRUE(program.headService()->link().connected());
    EXPECT_NE(status->text(), RunSupervisor::headLinkLostText());
    // Only the prefix is matched, because the time that follows "after " depends on how long the
    // reconnection took.
    EXPECT_TRUE(
        logText(QStringLiteral("Errlog")).contains(QStringLiteral("Head link back (Device 1) after ")));
    EXPECT_TRUE(
        logText(QStringLiteral("Connlog")).contains(QStringLiteral("Head link back (Device 1) after ")));
    for (const char *name : { "TinC1Err", "TinC2Err" })
        EXPECT_FALSE(
            program.mainScreen()->findChild<QLabel *>(QLatin1String(name))->isVisibleTo(program.mainScreen()))
            << name;

    // The job is stopped before the program is destroyed. The variable is cleared so that later
    // tests in this process do not pick up the head device.
    console->cycle().StopJob();
    qunsetenv("TINTOR_HEAD_DEVICE");
}

} // namespace
