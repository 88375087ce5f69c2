// The reference scan and the strip test against the head emulator on a real pseudo-terminal.
#include "FrameProcessor.h"
#include "HeadLink.h"
#include "HeadLinkScanControl.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "ScanConsumers.h"
#include "ScanFixture.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tintor;
using tintor::test::ManualHeadClock;
using tintor::test::waitUntil;

namespace
{

// The real protocol stack talks to the emulator; the ProtocolStack base supplies linkPath, link,
// protocol, model and clock, which the members below use.
class ScanEmulatorTest : public ::testing::Test, public test::ProtocolStack
{
protected:
    ScanEmulatorTest()
        : ProtocolStackOn(test::StackDevice::EmulatorTerminal)
    {
        model.headCount = 2;
        test::demoTables(model.tables);
        scan.settings.headCount = 2;
        scan.settings.eMaxColorDelta = 0;
        // A non-zero length lets Scan start; 1000 keeps the emulator's answers quick.
        scan.repeatLength = 1000;
    }

    bool startEmulator(const QStringList &extra)
    {
        // The emulator is told to run two heads, matching the model and the scan settings.
        if (!emulator.start(linkPath(), QStringList { "--heads", "2" } + extra))
            return false;
        link.start();
        // A false return covers both a process that fails to start and a link that never connects.
        if (!waitUntil([this] { return link.connected(); }))
            return false;
        // The heads are marked present only once the link is up.
        for (HeadState &h : model.heads)
            h.present = true;
        return true;
    }

    HeadLinkScanControl heads { protocol, model };
    JobRecipe job;
    ReferenceScan scan { job, model.tables, heads, clock, model.modes };
    ScanConsumers consumers { model, scan };
    test::BasicTimerDriver<ManualHeadClock> timers { scan, clock };
    test::HeadEmulatorProcess emulator;
};

TEST_F(ScanEmulatorTest, EachHeadIsFoundOnTheStripItSeesAndTheTestShowsBothOkMarks)
{
    // Head 1 sees the 3-patch strip 3, head 2 the 5-patch strip 2.
    ASSERT_TRUE(startEmulator({ "--sees", "1:3", "--sees", "2:5" }));
    // The emulator runs in real time, so each 10 ms step also gives it 2 ms of real event
    // processing.
    timers.pumpEvents = true;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(20000, [&] { return !scan.scanning(); });
    ASSERT_FALSE(scan.scanning());
    EXPECT_EQ(scan.run(1).scannedStrip, 3);
    EXPECT_EQ(scan.run(2).scannedStrip, 2);
    // Each head's field count follows the patches of the strip it was found on.
    EXPECT_EQ(job.head(1).fieldCount, 3);
    EXPECT_EQ(job.head(2).fieldCount, 5);
    for (int f = 1; f <= 3; ++f)
        EXPECT_GT(job.field(1, f).reference, 0) << f;
    // Field 4 lies beyond head 1's 3 fields and stays cleared.
    EXPECT_EQ(job.field(1, 4).colour, -1);

    // The test then runs on the strips just learned.
    ASSERT_EQ(scan.Test(), 0);
    timers.runFor(20000, [&] { return !scan.testing(); });
    EXPECT_FALSE(scan.testing());
    EXPECT_TRUE(scan.run(1).okMark);
    EXPECT_TRUE(scan.run(2).okMark);
}

TEST_F(ScanEmulatorTest, HeadThatSeesNoTableStripIsClearedAtTheEnd)
{
    // Head 1 sees a 7-patch strip that no table trigger has.
    ASSERT_TRUE(startEmulator({ "--sees", "1:7", "--sees", "2:5" }));
    timers.pumpEvents = true;
    // A short scan time lets the scan end within the 20000 ms run.
    scan.settings.eScanTime = 6000;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(20000, [&] { return !scan.scanning(); });
    ASSERT_FALSE(scan.scanning());
    EXPECT_EQ(scan.run(1).scannedStrip, 0);
    EXPECT_FALSE(scan.run(1).found);
    EXPECT_EQ(scan.run(2).scannedStrip, 2);
}

TEST_F(ScanEmulatorTest, HeadThatSeesATwoTriggerStripIsFoundOnItAfterTheOneTriggerStrips)
{
    // Head 2 sees strip 4 of the triggers of 5 and 3 patches: the one-trigger strips 2 (5 patches)
    // and 3 (3 patches) are tried first and get no answer.
    test::demoTables(model.tables, true);
    // 5+3 makes head 2 see a strip of two triggers.
    ASSERT_TRUE(startEmulator({ "--sees", "1:5", "--sees", "2:5+3" }));
    timers.pumpEvents = true;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(30000, [&] { return !scan.scanning(); });
    ASSERT_FALSE(scan.scanning());
    EXPECT_EQ(scan.run(1).scannedStrip, 2);
    EXPECT_EQ(scan.run(2).scannedStrip, 4);
    // Eight fields are the 5 + 3 patches.
    EXPECT_EQ(job.head(2).fieldCount, 8);
    for (int f = 1; f <= 8; ++f)
        EXPECT_NE(job.field(2, f).colour, -1) << f;
}

TEST(ScanEmulatorOptions, BadSeesValuesAreRefusedWithTheirForm)
{
    // Each malformed --sees value must make the emulator exit non-zero and print the accepted form
    // on standard error.
    for (const char *sees : { "2:5+0", "2:5++3", "5:8", "2:1+1+1+1+1+1", "2:65" }) {
        QProcess emulator;
        emulator.start(test::binFile("tintor-headsim"), { "--sees", sees });
        ASSERT_TRUE(emulator.waitForFinished(10000)) << sees;
        EXPECT_NE(emulator.exitCode(), 0) << sees;
        EXPECT_TRUE(emulator.readAllStandardError().contains("H:PATCHES[:LENGTH]")) << sees;
    }
}

} // namespace
