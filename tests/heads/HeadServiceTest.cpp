// The service window's head machinery as a whole: settings choose the backend, identification
// lines from the emulator re-program a misplaced head.
#include "HeadService.h"

#include "FileRegistryStore.h"
#include "HeadAssignment.h"
#include "HeadLinkStatusLine.h"
#include "HeadPortSettings.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using namespace tintor;
using tintor::test::ManualHeadClock;
using tintor::test::waitUntil;

// With the environment variable unset and a fresh config, load picks the USB backend and
// makeDevice yields a device. A saved serial backend keeps its device paths in their order.
// TINTOR_HEAD_DEVICE overrides both the backend and the paths with that one pseudo-terminal path.
// The variable is unset right after loading so later loads see the saved settings.
TEST(HeadPortSettings, BackendAndDevicesComeFromTheProgramKey)
{
    tintor::test::TempHome home;
    qunsetenv("TINTOR_HEAD_DEVICE");
    FileRegistryStore store(home.file("config"));
    Settings settings(store);
    EXPECT_EQ(HeadPortSettings::load(settings).backend, HeadPortSettings::Backend::UsbFtdi);
    ASSERT_TRUE(HeadPortSettings::load(settings).makeDevice());

    HeadPortSettings serial;
    serial.backend = HeadPortSettings::Backend::SerialDevice;
    serial.devicePaths = { "/dev/ttyUSB1", "/dev/ttyUSB0" };
    ASSERT_TRUE(serial.save(settings));
    const HeadPortSettings loaded = HeadPortSettings::load(settings);
    EXPECT_EQ(loaded.backend, HeadPortSettings::Backend::SerialDevice);
    EXPECT_EQ(loaded.devicePaths, serial.devicePaths);

    qputenv("TINTOR_HEAD_DEVICE", "/tmp/heads-demo");
    const HeadPortSettings demo = HeadPortSettings::load(settings);
    qunsetenv("TINTOR_HEAD_DEVICE");
    EXPECT_EQ(demo.backend, HeadPortSettings::Backend::PseudoTerminal);
    EXPECT_EQ(demo.devicePaths, QStringList { "/tmp/heads-demo" });
}

TEST(HeadPortSettings, NoUsbConverterMeansNoDevice)
{
    // A default USB setting still builds a device without a converter. listDevices succeeds and
    // overwrites the 99 with 0, and opening index 0 fails.
    HeadPortSettings usb;
    auto device = usb.makeDevice();
    uint32_t count = 99;
    EXPECT_EQ(device->listDevices(count), FT_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(device->open(0), FT_OK);
}

TEST(HeadService, StatusLineShowsTheDroppedFrames)
{
    tintor::test::TempHome home;
    ManualHeadClock clock;
    MeasurementModel model;
    HeadService service(model, &clock);
    service.protocol().serviceLog().setFolder(home.path());
    // The text at index 2 of the status line ends with the dropped-frame count. "T0" and a line of
    // 98 'T' characters each add one dropped frame, giving 2.
    const HeadLinkStatusLine statusLine(service);
    EXPECT_TRUE(statusLine.text(2).endsWith(QStringLiteral("| 0 frames dropped")))
        << statusLine.text(2).toStdString();
    service.protocol().lineReceived("T0");
    service.protocol().lineReceived(std::string(98, 'T'));
    EXPECT_EQ(statusLine.droppedFrames(), 2);
    EXPECT_TRUE(statusLine.text(2).endsWith(QStringLiteral("| 2 frames dropped")))
        << statusLine.text(2).toStdString();
}

TEST(HeadService, MisplacedHeadIsMovedToItsPosition)
{
    tintor::test::TempHome home;
    // Serial 62 is saved as assigned to position 2. The emulator runs one head with serial 62
    // behind a pseudo-terminal link in a temporary folder.
    HeadAssignment assignment;
    assignment.serial[2] = QStringLiteral("62");
    ASSERT_TRUE(assignment.SaveHeadAssignment());

    QTemporaryDir dir;
    const QString link = dir.filePath("heads");
    tintor::test::HeadEmulatorProcess emulator;
    emulator.options = { "--trace" }; // the emulator's own speed and repeat length
    ASSERT_TRUE(emulator.start(link, { "--heads", "1", "--serials", "62" }));

    ManualHeadClock clock;
    MeasurementModel model;
    HeadService service(model, &clock);
    service.protocol().serviceLog().setFolder(home.path());
    HeadPortSettings settings;
    settings.backend = HeadPortSettings::Backend::PseudoTerminal;
    settings.devicePaths = { link };
    service.applySettings(settings);
    service.api().setReportErrors(false);
    service.start();
    // Connect is called only after waitUntil sees the link connected.
    ASSERT_TRUE(waitUntil([&] { return service.link().connected(); }));
    service.protocol().Connect();

    // Querying position 0 finds serial 62 there. The emulator traces a move to position 2, head
    // 0's presence is cleared, and the re-program line appears in the service pane.
    service.protocol().SendPositionQuery(0);
    ASSERT_TRUE(waitUntil([&] { return emulator.traced("MOVE 62 2"); }));
    EXPECT_FALSE(service.protocol().headPresent(0)); // the misplaced head's marks are reset
    EXPECT_TRUE(service.protocol().ServiceMemo().lines().contains(
        "* re-program head:62  from Head position 0 to new position:2"));

    // Asked at its new position, the head is confirmed there.
    service.protocol().SendPositionQuery(2);
    // Querying position 2 confirms the head there. The identification marks it confirmed, the head
    // is present, the model records the position as confirmed, and no unknown serials remain.
    ASSERT_TRUE(waitUntil([&] { return service.identification().identification().confirmed(2); }));
    EXPECT_TRUE(service.protocol().headPresent(2));
    EXPECT_TRUE(model.heads[2].positionConfirmed);
    EXPECT_TRUE(service.identification().identification().unknownSerials().isEmpty());
    emulator.kill();
}
