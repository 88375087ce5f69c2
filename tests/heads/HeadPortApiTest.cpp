/*
 * Tests HeadPortApi, which wraps a head-port device: its fixed status texts, how failed calls
 * raise the errorReported signal, and how a read fills the receive buffer. Each test builds a
 * RecordingHeadPort on a ManualHeadClock and moves it into the api. A raw pointer to the device is
 * kept so the device's behaviour can be changed between api calls.
 */
#include "HeadPortApi.h"

#include "HeadTestSupport.h"

#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::ManualHeadClock;
using tintor::test::RecordingHeadPort;

TEST(HeadPortApi, StatusTextsKeepTheDriverWording)
{
    // Codes 0 and 18 map to empty text, so the known codes are 1 to 17. Codes 8 and 9 have no " -
    // " prefix, unlike the others, and the test pins that wording as it is.
    const struct {
        uint32_t status;
        const char *text;
    } cases[] = {
        { 0, "" },
        { 1, " - Invalid handle..." },
        { 2, " - Device not found..." },
        { 3, " - Device not opened..." },
        { 4, " - General IO error..." },
        { 5, " - Insufficient resources..." },
        { 6, " - Invalid parameter..." },
        { 7, " - Invalid baud rate..." },
        { 8, " Device not opened for erase..." },
        { 9, " Device not opened for write..." },
        { 10, " - Failed to write..." },
        { 11, " - EEPROM read failed..." },
        { 12, " - EEPROM write failed..." },
        { 13, " - EEPROM erase failed..." },
        { 14, " - EEPROM not present..." },
        { 15, " - EEPROM not programmed..." },
        { 16, " - Invalid arguments..." },
        { 17, " - Other error ..." },
        { 18, "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HeadPortApi::D2xxStatusText(c.status), QString::fromLatin1(c.text)) << c.status;
}

TEST(HeadPortApi, FailedCallsAreReportedOnlyWhileReportingIsOn)
{
    ManualHeadClock clock;
    auto device = std::make_unique<RecordingHeadPort>(clock);
    // With no device attached, the open fails with FT_DEVICE_NOT_FOUND, which becomes the first
    // dialog: "FT_Open" followed by its status text.
    device->attached = 0;
    RecordingHeadPort *port = device.get();
    HeadPortApi api(std::move(device));
    QStringList dialogs;
    QObject::connect(
        &api, &HeadPortApi::errorReported, [&dialogs](const QString &text) { dialogs.append(text); });

    EXPECT_EQ(api.OpenHeadPort(0), FT_DEVICE_NOT_FOUND);
    api.ReportD2xxError("FT_Read", 9);
    // Status 18 has an empty text, so no dialog is added and the list keeps exactly two entries.
    api.ReportD2xxError("FT_Write", 18); // unknown codes show nothing
    EXPECT_EQ(
        dialogs, (QStringList { "FT_Open - Device not found...", "FT_Read Device not opened for write..." }));

    // With reporting off, a failing open still returns its status but emits nothing, so the dialog
    // count stays at 2.
    api.setReportErrors(false);
    port->failOpen = FT_DEVICE_NOT_OPENED;
    EXPECT_EQ(api.OpenHeadPort(0), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(dialogs.size(), 2);
}

TEST(HeadPortApi, ReadsLandInTheReceiveBufferAndKeepTheStatus)
{
    ManualHeadClock clock;
    auto device = std::make_unique<RecordingHeadPort>(clock);
    RecordingHeadPort *port = device.get();
    HeadPortApi api(std::move(device));
    ASSERT_EQ(api.OpenHeadPort(0), FT_OK);
    // 12 bytes: "SYS: hello" plus CR and LF.
    port->incoming = "SYS: hello\r\n";
    // The queue status call refreshes queueCount. The read then asks for exactly that many bytes
    // and returns how many landed in the buffer.
    ASSERT_EQ(api.GetHeadPortQueueStatus(), FT_OK);
    EXPECT_EQ(api.queueCount(), 12u);
    EXPECT_EQ(api.ReadHeadPort(api.queueCount()), 12u);
    EXPECT_EQ(api.lastStatus(), FT_OK);
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char *>(api.receiveBuffer()), 12), QByteArray("SYS: hello\r\n"));
}
