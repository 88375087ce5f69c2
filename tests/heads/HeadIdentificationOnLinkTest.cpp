// Head identification and the position query against the head emulator on a pseudo-terminal.
#include "HeadIdentificationOnLink.h"

#include "FrameProcessor.h"
#include "HeadAssignment.h"
#include "HeadLink.h"
#include "HeadPositionQuery.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"

#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::waitUntil;

namespace
{

bool serviceShows(HeadProtocol &protocol, const QString &text)
{
    for (const QString &line : protocol.ServiceMemo().lines())
        if (line.contains(text))
            return true;
    return false;
}

} // namespace

TEST(HeadIdentificationOnLink, MisplacedHeadIsMovedAndThenConfirmed)
{
    test::ProtocolStack heads(test::StackDevice::EmulatorTerminal);
    HeadLink &link = heads.link;
    HeadProtocol &protocol = heads.protocol;
    MeasurementModel &model = heads.model;
    HeadAssignment assignment;
    assignment.serial[2] = QStringLiteral("61"); // the head with serial 61 belongs at position 2
    ASSERT_TRUE(assignment.SaveHeadAssignment());

    test::HeadEmulatorProcess emulator;
    emulator.options = { "--trace" }; // the emulator's own speed and repeat length
    ASSERT_TRUE(emulator.start(heads.linkPath(), { "--heads", "1" }));

    HeadIdentificationOnLink identification(protocol, link, model);
    QStringList unknown;
    QObject::connect(&identification, &HeadIdentificationOnLink::serialsUnknown,
        [&](const QStringList &serials) { unknown = serials; });

    link.start();
    ASSERT_TRUE(waitUntil([&] { return link.connected(); }));
    protocol.Connect(); // reads heads.ini afresh

    // POSTimer asks every position twice; the head at position 0 answers and is sent to position 2,
    // then answers the queries of position 2 as the expected head
    HeadPositionQuery query(protocol);
    query.QueryHeadPositions();
    for (int tick = 0; tick < 8; ++tick) {
        query.POSTimerTimer();
        if (tick == 0) {
            ASSERT_TRUE(waitUntil([&] {
                return serviceShows(
                    protocol, QStringLiteral("* re-program head:61  from Head position 0 to new position:2"));
            }));
            ASSERT_TRUE(waitUntil([&] { return emulator.traced("MOVE 61 2"); }));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return identification.identification().confirmed(2); }));
    EXPECT_TRUE(model.heads[2].positionConfirmed);
    EXPECT_TRUE(protocol.headPresent(2));
    EXPECT_FALSE(identification.identification().confirmed(0));
    EXPECT_TRUE(unknown.isEmpty());
    EXPECT_EQ(identification.identification().seenSerials(), QStringList { QStringLiteral("61") });
    emulator.kill();
}
