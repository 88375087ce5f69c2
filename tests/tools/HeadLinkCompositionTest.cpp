// Tintor's own composition of the head link (settings, service, status line) against the head emulator.
#include "FileRegistryStore.h"
#include "HeadCommands.h"
#include "HeadLinkStatusLine.h"
#include "HeadPortSettings.h"
#include "HeadService.h"
#include "MeasurementModel.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(15000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(HeadLinkComposition, FindsTheEmulatedHeadsAndCountsTheirFrames)
{
    tintor::test::TempHome home;
    QTemporaryDir dir;
    const QString link = dir.filePath("heads.pty");
    QProcess emulator;
    emulator.start(tintor::test::binFile("tintor-headsim"), { "--heads", "2", "--link", link });
    ASSERT_TRUE(emulator.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return emulator.canReadLine(); }));

    // As at the program's start: the device comes from the environment, the head count from the settings.
    qputenv("TINTOR_HEAD_DEVICE", link.toLocal8Bit());
    FileRegistryStore store(home.file("config"));
    Settings settings(store);
    ASSERT_TRUE(settings.setMkcount(2));
    MeasurementModel model;
    model.headCount = settings.mkcount();
    HeadService service(model);
    service.applySettings(HeadPortSettings::load(settings));
    qunsetenv("TINTOR_HEAD_DEVICE");
    service.api().setReportErrors(false);
    HeadLinkStatusLine statusLine(service);
    EXPECT_TRUE(statusLine.text(model.headCount).startsWith("Not connected!"));

    service.start();
    ASSERT_TRUE(waitFor([&] { return service.link().connected(); }));
    EXPECT_TRUE(statusLine.text(model.headCount).startsWith("Device 1 | Connected | Head 1: "))
        << statusLine.text(model.headCount).toStdString();

    ArmFields fields;
    fields.patchMask = HeadCommands::patchMask(3);
    fields.repeatLength = 1000;
    service.protocol().SendArm(1, false, fields);
    service.protocol().SendArm(2, false, fields);
    ASSERT_TRUE(waitFor([&] { return statusLine.frames(0) >= 3 && statusLine.frames(1) >= 3; }));
    EXPECT_EQ(statusLine.frames(2), 0);
    EXPECT_TRUE(statusLine.text(model.headCount).contains(QStringLiteral("Head 2: ")));

    // The emulator gone, the link is lost and the state says so.
    emulator.kill();
    emulator.waitForFinished(5000);
    ASSERT_TRUE(waitFor([&] { return !service.link().connected(); }));
    EXPECT_TRUE(statusLine.text(model.headCount).startsWith("Device 1 | Not connected!"))
        << statusLine.text(model.headCount).toStdString();
}
