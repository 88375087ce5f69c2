// Head identification and the position query against the head emulator on a pseudo-terminal.
#include "HeadIdentificationOnLink.h"

#include "FrameProcessor.h"
#include "HeadLink.h"
#include "HeadPositionQuery.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"

#include <QProcess>
#include <QTemporaryDir>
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
    test::TempHome home;
    HeadAssignment assignment;
    assignment.serial[2] = QStringLiteral("61"); // the head with serial 61 belongs at position 2
    ASSERT_TRUE(assignment.SaveHeadAssignment());

    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("heads"));
    QProcess emulator;
    emulator.start(test::binFile(QStringLiteral("tintor-headsim")),
        { QStringLiteral("--heads"), QStringLiteral("1"), QStringLiteral("--link"), linkPath,
            QStringLiteral("--trace") });
    ASSERT_TRUE(emulator.waitForStarted(10000) && emulator.waitForReadyRead(10000));

    test::ManualHeadClock clock;
    TtyHeadPort tty { TtyHeadPort::Kind::PseudoTerminal, { linkPath } };
    HeadPortApi api;
    api.setDevice(std::make_unique<test::RecordingHeadPort>(clock, &tty));
    api.setReportErrors(false);
    ServiceStatusBar status;
    MeasurementModel model;
    HeadLink link { api, clock, status };
    FrameProcessor frames { model };
    HeadProtocol protocol { link, status, model, frames };
    protocol.setServiceLogFolder(home.path());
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
            QByteArray trace;
            ASSERT_TRUE(waitUntil([&] {
                trace += emulator.readAllStandardError();
                return trace.contains("MOVE 61 2");
            }));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return identification.identification().confirmed(2); }));
    EXPECT_TRUE(model.heads[2].positionConfirmed);
    EXPECT_TRUE(protocol.headPresent(2));
    EXPECT_FALSE(identification.identification().confirmed(0));
    EXPECT_TRUE(unknown.isEmpty());
    EXPECT_EQ(identification.identification().seenSerials(), QStringList { QStringLiteral("61") });
    emulator.kill();
    emulator.waitForFinished(5000);
}
