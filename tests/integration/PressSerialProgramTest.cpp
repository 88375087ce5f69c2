// The program as composed, its demo job running on two emulated heads, with the serial channel to
// the press peer on a pseudo-terminal: every evaluated patch reaches the peer as its serial line,
// the lines held while the peer is away go out when it is back, and what the peer sends back is
// answered, handed on or refused with a line in the error log.
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "MeasurementEvaluation.h"
#include "PressControl.h"
#include "PressRecord.h"
#include "ProgramFolder.h"
#include "ProgramServices.h"
#include "SerialPressOutput.h"
#include "Settings.h"
#include "TFrmControl.h"
#include "TFrmMain.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/PressPeerProcess.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Reads the whole error log again on every call, so conditions polled in `followClockUntil` see
// lines written since the last look; a log that cannot be opened reads as empty.
QString errorLog()
{
    QFile file(logFolder() + QStringLiteral("Errlog.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The values of a "RECORD ..." report.
PressValues reported(const QString &report)
{
    // A report splits on single spaces into the keyword and seven values; any other field count
    // gives default-constructed `PressValues`. Fields 1 to 5 are read as `int` and fields 6 and 7
    // as 64-bit.
    const QStringList f = report.split(QLatin1Char(' '));
    if (f.size() != 8)
        return {};
    return { f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toLongLong(),
        f[7].toLongLong() };
}

// `SetUp` writes the demo data and starts both peers: two emulated heads on dir/heads and the
// press peer on dir/press. It also sets the serial press channel and densities only, and each test
// then points the program at the peers and composes it.
class PressSerialProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
        headLink = dir.filePath(QStringLiteral("heads"));
        pressLink = dir.filePath(QStringLiteral("press"));
        ASSERT_TRUE(heads.start(headLink, { "--heads", "2" }, 30000));
        peer = std::make_unique<PressPeerProcess>();
        ASSERT_TRUE(peer->start(pressLink));
        Settings settings = services.context().settings();
        settings.setSystem(true);
        settings.setPrintCon(Settings::PressChannel::Serial);
        // Densities only is what lets patches reach the peer as RECORD lines; the control-window
        // test turns it off and expects none.
        settings.setDensonly(true);
        clock.realWaits = true;
    }
    // Google Test runs `TearDown` even after a failed `ASSERT` in the test body, so both device
    // variables are always cleared for the next test.
    void TearDown() override
    {
        qunsetenv("TINTOR_HEAD_DEVICE");
        qunsetenv("TINTOR_PRESS_DEVICE");
    }

    // Members are built in declaration order and destroyed in reverse, so `services` is
    // constructed after the temporary home and directory and destroyed before them.
    TempHome home;
    QTemporaryDir dir;
    QString headLink;
    QString pressLink;
    HeadEmulatorProcess heads;
    // The peer is held by pointer so that a test can kill it and start a new one on the same path.
    std::unique_ptr<PressPeerProcess> peer;
    ProgramServices services;
    GoodDisplay display;
    StepHeadClock clock;
};

TEST_F(PressSerialProgram, RecordsReachThePeerInTheirSerialFormAndNoneHeldIsLost)
{
    // Both device paths are set before the program is composed.
    qputenv("TINTOR_HEAD_DEVICE", headLink.toLocal8Bit());
    qputenv("TINTOR_PRESS_DEVICE", pressLink.toLocal8Bit());
    TintorProgram program(
        services, QStringLiteral("Demo"), { .display = &display, .headClock = &clock }, true);
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    SerialPressOutput &serial = program.serialPress();
    EXPECT_TRUE(serial.isOpen());
    // The test waits for at least six RECORD reports from the peer, and prints the error log if
    // they never come.
    ASSERT_TRUE(followClockUntil(clock, [&] { return peer->reports(QStringLiteral("RECORD ")).size() >= 6; }))
        << errorLog().toStdString();

    // Byte for byte the serial form of the values the peer read from it.
    const QStringList records = peer->reports(QStringLiteral("RECORD "));
    const QByteArrayList lines = peer->receivedLines();
    // Reports and received lines are matched by index, so the peer must have received at least one
    // line for each report.
    ASSERT_GE(lines.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        const PressValues values = reported(records[i]);
        // Each line must equal the serial form of the values the peer parsed from it, ended by CR
        // LF.
        EXPECT_EQ(lines[i], SerialPressLine(values) + "\r\n") << i;
        EXPECT_TRUE(values.head == 1 || values.head == 2) << records[i].toStdString();
        EXPECT_GE(values.patch, 1);
        EXPECT_LE(values.density, 299);
    }

    // The press asks which heads are there; both heads of the demo are.
    peer->control("connect");
    ASSERT_TRUE(
        followClockUntil(clock, [&] { return !peer->reports(QStringLiteral("CONNECTED")).isEmpty(); }));
    EXPECT_EQ(peer->reports(QStringLiteral("CONNECTED")).first(), QStringLiteral("CONNECTED 1 1 0 0"));

    // Garbled and overlong answers are refused in the error log; the run goes on.
    peer->control("raw ANI garbled\\r\\n");
    // Three bad inputs follow: a garbled answer, a 400-byte line, and a line ended by a bare
    // newline. Each must add its own "Press line ignored" entry.
    peer->control("raw " + QByteArray(400, 'V') + "\\r\\n");
    peer->control("raw VIS 12 2 0450\\n");
    ASSERT_TRUE(followClockUntil(clock, [&] {
        return errorLog().count(QStringLiteral("Press line ignored")) >= 3;
    })) << errorLog().toStdString();
    // The 400-byte line is the one refused as longer than 256.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("longer than 256")));

    // The peer goes away: the send list holds the newest lines while the port is gone.
    peer->kill();
    peer.reset();
    ASSERT_TRUE(followClockUntil(clock, [&] { return !serial.isOpen(); })) << "the port's loss is seen";
    // The history size is taken when the port is lost. The wait then needs the send list to be
    // full at `MaxSendLines` and more than two new evaluations, which shows that measuring goes on
    // without the port.
    const qsizetype measured = program.console()->evaluation().history(1, 1).size();
    ASSERT_TRUE(followClockUntil(clock, [&] {
        return serial.sendList().size() == SerialPressOutput::MaxSendLines
            && program.console()->evaluation().history(1, 1).size() > measured + 2;
    }));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Press port ")));
    auto *connected = program.mainScreen()->findChild<QLabel *>(QStringLiteral("ImgPrintCon"));
    ASSERT_NE(connected, nullptr);
    // The press-connection image is hidden while the port is closed.
    EXPECT_FALSE(connected->isVisible());

    // Back on the same path: the retry opens it and every line the list held goes out first.
    peer = std::make_unique<PressPeerProcess>();
    ASSERT_TRUE(peer->start(pressLink));
    // The held lines are copied before reconnecting, and `connectSerial` is called directly
    // instead of waiting for the retry.
    const QByteArrayList held = serial.sendList();
    ASSERT_TRUE(serial.connectSerial());
    ASSERT_TRUE(followClockUntil(clock, [&] { return peer->receivedLines().size() >= held.size(); }));
    const QByteArrayList after = peer->receivedLines();
    // The first `held.size()` lines the new peer reads must be exactly the held ones, in order,
    // each with CR LF.
    for (int i = 0; i < held.size(); ++i)
        EXPECT_EQ(after[i], held[i] + "\r\n") << i;

    program.console()->cycle().StopJob();
}

TEST_F(PressSerialProgram, AMissingDeviceIsSaidAndNothingBlocks)
{
    qputenv("TINTOR_HEAD_DEVICE", headLink.toLocal8Bit());
    const QString missing = dir.filePath(QStringLiteral("no-such-port"));
    qputenv("TINTOR_PRESS_DEVICE", missing.toLocal8Bit());
    TintorProgram program(
        services, QStringLiteral("Demo"), { .display = &display, .headClock = &clock }, true);
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    EXPECT_FALSE(program.serialPress().isOpen());
    ASSERT_TRUE(
        followClockUntil(clock, [&] { return program.console()->evaluation().history(1, 1).size() > 3; }));
    // With the device missing from the start, the send list still stays within its limit while the
    // run evaluates.
    EXPECT_LE(program.serialPress().sendList().size(), SerialPressOutput::MaxSendLines);
    EXPECT_TRUE(errorLog().contains(missing + QStringLiteral(" cannot be opened")));
    // Retries of the open keep happening, yet the missing path appears only once in the error log.
    EXPECT_EQ(errorLog().count(missing), 1) << "said once, not at every retry";
    program.console()->cycle().StopJob();
}

TEST_F(PressSerialProgram, ThePeersValuesReachTheControlWindow)
{
    // Densities only is turned off on the shared settings before the program starts; the other
    // checks are switched on through a copy, as in `SetUp`.
    services.context().settings().setDensonly(false);
    Settings settings = services.context().settings();
    settings.setCheckanilox(true);
    settings.setCheckcylinder(true);
    settings.setCheckvisc(true);
    qputenv("TINTOR_HEAD_DEVICE", headLink.toLocal8Bit());
    qputenv("TINTOR_PRESS_DEVICE", pressLink.toLocal8Bit());
    TintorProgram program(
        services, QStringLiteral("Demo"), { .display = &display, .headClock = &clock }, true);
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    PressControl *control = program.pressControl();
    ASSERT_NE(control, nullptr);
    ConsoleAssembly &console = *program.console();
    ASSERT_TRUE(followClockUntil(clock, [&] { return console.evaluation().history(1, 1).size() > 2; }));
    EXPECT_TRUE(peer->reports(QStringLiteral("RECORD ")).isEmpty()) << "no records without densities only";

    // The press reports anilox and viscosity twice for every unit of the job.
    const int units = console.cycle().state().colourUnits;
    // Each unit, up to `MonitorRows` of them, gets anilox and viscosity first as 0120 and then as
    // 0125.
    for (const char *value : { "0120", "0125" })
        for (int unit = 1; unit <= std::min(units, PressControl::MonitorRows); ++unit) {
            peer->control(QByteArray("value ANI ") + QByteArray::number(unit) + " 1 " + value);
            peer->control(QByteArray("value VIS ") + QByteArray::number(unit) + " 1 " + value);
        }
    int shownRow = 0;
    // The test looks for the first monitor row whose columns 3 and 12 both read "5". It keeps that
    // row for the checks below.
    ASSERT_TRUE(followClockUntil(clock, [&] {
        for (int row = 1; row <= PressControl::MonitorRows && !shownRow; ++row)
            if (control->cell(row, 3).text == QStringLiteral("5")
                && control->cell(row, 12).text == QStringLiteral("5"))
                shownRow = row;
        return shownRow != 0;
    }));
    // The latest value is shown without its leading zero: "0125" becomes "125".
    EXPECT_EQ(control->cell(shownRow, 2).text, QStringLiteral("125"));
    EXPECT_EQ(control->cell(shownRow, 11).text, QStringLiteral("125"));
    // The monitor row and column 1 resolve to a head. Its anilox history for that row must hold
    // exactly one entry, although two values were sent.
    const auto head = control->ResolveUnitHead(shownRow, 1);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(control->aniloxHistory(head->first, shownRow).size(), 1);

    // "Control" on the configuration opens the window on its "Monitor" page.
    ASSERT_TRUE(program.configurationOpeners().canOpen(QStringLiteral("btnControl")));
    program.configurationOpeners().openControl();
    TFrmControl *window = program.controlScreen();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(followClockUntil(clock, [&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tintor - Control"));
    EXPECT_EQ(window->PageControl->currentWidget()->objectName(), QStringLiteral("tsMonitor"));
    // Grid rows count from 0 while monitor rows count from 1, hence `shownRow - 1`.
    window->sgControl->setCurrentCell(shownRow - 1, 2);
    EXPECT_TRUE(control->monitor().shown);
    EXPECT_EQ(window->sgControl->item(shownRow - 1, 2)->text(), QStringLiteral("125"));
    screenshot(window, QStringLiteral("control.png"));
    window->close();
    // The window is closed and the job stopped before the program is destroyed.
    console.cycle().StopJob();
}

} // namespace
