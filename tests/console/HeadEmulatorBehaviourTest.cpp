// The head emulator as the console relies on it, on a real pseudo-terminal: triggers kept,
// set-position checks, counters standing with the web and not in step, the DTR reset, "ink".
#include "ConsoleTestSupport.h"
#include "FrameProcessor.h"
#include "HeadCommands.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"
#include "PatchReading.h"
#include "ServiceStatusBar.h"
#include "TtyHeadPort.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace tintor;
using test::waitUntil;

namespace
{

struct EmulatorLink : test::EmulatedHeads {
    // As the console arms: the first command sent to a head stops it, the further ones do not.
    void arm(int head, int trigger, int patches, bool suppressStop = false)
    {
        ArmFields fields;
        fields.triggerIndex = static_cast<uint8_t>(trigger);
        fields.patchMask = HeadCommands::patchMask(patches);
        fields.repeatLength = 1000;
        fields.patchLength = 500;
        protocol.SendArm(head, suppressStop, fields);
    }

    // Repeat counter (columns 4 to 11) of a frame line.
    static int counterOf(std::string_view line) { return std::stoi(std::string(line.substr(3, 8))); }
};

} // namespace

TEST_F(EmulatorLink, ArmingATriggerKeepsTheOthers)
{
    startHeads();
    arm(1, 1, 3);
    arm(1, 0, 2, true); // with stop suppressed: trigger 1 stays armed
    ASSERT_TRUE(waitUntil([this] {
        const std::string_view last = protocol.MKMemo(0).last();
        int seenOne = 0, seenZero = 0;
        for (int i = 0; i < protocol.MKMemo(0).count(); ++i) {
            const std::string_view line = protocol.MKMemo(0).line(i);
            (line.size() == 99 && line[88] == '1' ? seenOne : seenZero)++;
        }
        return !last.empty() && seenOne >= 3 && seenZero >= 2;
    }));
    // A stop disarms every trigger.
    protocol.SendStop(1);
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("CMD stop 0"); }));
}

TEST_F(EmulatorLink, SetPositionIsCheckedToItsLastByte)
{
    startHeads();
    // Without the link's trailing zero byte: reported and ignored.
    const auto command = HeadCommands::setPosition(1, 8, 62, 2);
    uint32_t written = 0;
    api.setReportErrors(false);
    port->write(command.data(), static_cast<uint32_t>(command.size()), written);
    uint8_t junk = 0x55;
    port->write(&junk, 1, written);
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("BAD set-position (trailing zero byte)"); }));
    EXPECT_FALSE(emulator.traced("MOVE 62"));
    // The command as the link sends it is taken.
    protocol.SendSetPosition(1, 8, 62, 2);
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("MOVE 62 2"); }));
}

TEST_F(EmulatorLink, CountersStandWithTheWebAndAreNotInStep)
{
    startHeads();
    arm(1, 0, 1);
    arm(2, 0, 1);
    ASSERT_TRUE(
        waitUntil([this] { return protocol.MKMemo(0).count() >= 2 && protocol.MKMemo(1).count() >= 2; }));
    EXPECT_NE(counterOf(protocol.MKMemo(0).last()), counterOf(protocol.MKMemo(1).last()));

    emulator.control("stop-web");
    ASSERT_TRUE(waitUntil([this] { return protocol.memoDebug().count() >= 6; }));
    const int shown = protocol.memoDebug().count();
    ASSERT_TRUE(waitUntil([&] { return protocol.memoDebug().count() >= shown + 4; }));
    // Frames of a standing web (speed 0) go to the debug pane; the counters there do not move.
    std::set<int> counters;
    for (int i = shown; i < protocol.memoDebug().count(); ++i)
        if (protocol.memoDebug().line(i).substr(0, 2) == "T0")
            counters.insert(counterOf(protocol.memoDebug().line(i)));
    EXPECT_EQ(counters.size(), 1u);
}

TEST_F(EmulatorLink, ADtrPulseMakesTheHeadsIdentifyThemselvesAgain)
{
    startHeads();
    ASSERT_TRUE(waitUntil([this] { return protocol.ServiceMemo().count() >= 2; }));
    const int before = protocol.ServiceMemo().count();
    ASSERT_EQ(port->setDtr(), FT_OK);
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("DTR on"); }));
    ASSERT_EQ(port->clearDtr(), FT_OK);
    ASSERT_TRUE(waitUntil([&] { return protocol.ServiceMemo().count() >= before + 2; }));
    EXPECT_TRUE(protocol.ServiceMemo().text(before).startsWith(QStringLiteral("SYS: MKID:")));
}

TEST_F(EmulatorLink, InkSetsTheSolidDensityOfAPatch)
{
    startHeads();
    arm(1, 0, 2);
    ASSERT_TRUE(waitUntil([this] { return readings.size() >= 6; }));
    const auto densityOfPatch1 = [this](size_t from) {
        for (size_t i = readings.size(); i-- > from;)
            if (readings[i].head == 1 && readings[i].patch == 1)
                return readings[i].visualDensity;
        return -1;
    };
    const int before = densityOfPatch1(0);
    ASSERT_GT(before, 0);
    emulator.control("ink 0 1 0.30");
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("OK ink 0 1 0.30"); }));
    const size_t from = readings.size();
    ASSERT_TRUE(waitUntil([&] { return densityOfPatch1(from) > 0; }));
    EXPECT_LT(densityOfPatch1(from), before * 2 / 3);
    emulator.control("ink 5 1 1.0");
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("ERR ink takes"); }));
}
