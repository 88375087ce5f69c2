// Tintor's own composition of the head link (settings, service, status line) against the head emulator.
#include "FileRegistryStore.h"
#include "HeadCommands.h"
#include "HeadLinkStatusLine.h"
#include "HeadPortSettings.h"
#include "HeadService.h"
#include "MeasurementModel.h"
#include "Settings.h"
#include "TestSupport.h"
#include "tests/common/HeadEmulatorProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

bool waitFor(const std::function<bool()> &condition)
{
    return tintor::test::waitUntil(condition, 15000);
}

} // namespace

TEST(HeadLinkComposition, FindsTheEmulatedHeadsAndCountsTheirFrames)
{
    tintor::test::TempHome home;
    QTemporaryDir dir;
    const QString link = dir.filePath("heads.pty");
    tintor::test::HeadEmulatorProcess emulator;
    emulator.options = {}; // the emulator's own speed and repeat length
    ASSERT_TRUE(emulator.start(link, { "--heads", "2" }, 15000));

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
    ASSERT_TRUE(waitFor([&] { return !service.link().connected(); }));
    EXPECT_TRUE(statusLine.text(model.headCount).startsWith("Device 1 | Not connected!"))
        << statusLine.text(model.headCount).toStdString();
}
