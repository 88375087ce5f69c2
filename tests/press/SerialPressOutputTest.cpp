/*
 * Tests the serial press path: parsing of the lines the press sends, the CONNECTED answer, the
 * floor on send times, and SerialPressOutput talking to a pseudo-terminal that plays the press.
 * Two StepTimers that the test fires by hand replace the send and reconnect timers, so each paced
 * send or retry happens at a fire() call. The cases cover sending at once without a send time, a
 * send list that keeps the newest ten lines, reconnecting to a port that is missing or vanishes,
 * and switching the channel off. The last case has PressSender hand its serial form, with the
 * locale's decimal separator, to the output.
 */
#include "SerialPressOutput.h"

#include "ConsoleTimer.h"
#include "PressSender.h"
#include "PtyPeer.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::PtyPeer;
using tintor::test::waitUntil;

namespace
{

// A timer the test fires itself.
class StepTimer final : public ConsoleTimer
{
public:
    void setInterval(int milliseconds) override { interval_ = milliseconds; }
    int interval() const override { return interval_; }
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    // Emits timeout only while started, so firing a stopped timer does nothing.
    void fire()
    {
        if (active_)
            emit timeout();
    }

private:
    int interval_ = 0;
    bool active_ = false;
};

// One press line, the kind the parser must give it and, for Value lines, the report expected.
struct LineCase {
    const char *line;
    PressLine::Kind kind;
    PressValueReport value;
};

// Percent-encodes the line so that gtest's case names show the carriage return and newline
// readably.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << QByteArray(c.line).toPercentEncoding().constData();
}

class PressLineCases : public ::testing::TestWithParam<LineCase>
{
};

// The kind must match; Value lines must also match the report, and Invalid lines must carry a
// reason.
TEST_P(PressLineCases, AreSortedAndCut)
{
    const LineCase &c = GetParam();
    const PressLine parsed = ParsePressLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    if (c.kind == PressLine::Kind::Value) {
        EXPECT_EQ(parsed.value, c.value);
    }
    if (c.kind == PressLine::Kind::Invalid) {
        EXPECT_FALSE(parsed.reason.isEmpty());
    }
}

using K = PressLine::Kind;
// Reading the first case: VIS gives 3 (ANI gives 1, CYL gives 2), the third field 2 comes second,
// 0450 becomes 450 and 12 goes last. Lines of 14 or 16 characters, or with a non-digit in a
// number, are Invalid; CONNECT inside other text still counts as Connect, and anything else is
// Other.
INSTANTIATE_TEST_SUITE_P(Lines, PressLineCases,
    ::testing::Values(LineCase { "VIS 12 2 0450\r\n", K::Value, { 3, 2, 450, 12 } },
        LineCase { "ANI 05 1 0123\r\n", K::Value, { 1, 1, 123, 5 } },
        LineCase { "CYL 07 2 9999\r\n", K::Value, { 2, 2, 9999, 7 } },
        // without its carriage return the line has 14 characters
        LineCase { "VIS 12 2 0450\n", K::Invalid, {} }, LineCase { "ANI 05 1 0123 \r\n", K::Invalid, {} },
        LineCase { "ANI 0x 1 0123\r\n", K::Invalid, {} }, LineCase { "CYL 07 - 0123\r\n", K::Invalid, {} },
        LineCase { "VIS 12 2 04.0\r\n", K::Invalid, {} },
        // ANI is looked for first
        LineCase { "VISANI 1 2 345\n", K::Invalid, {} },
        LineCase { "ANI 01 1 0001\r\n", K::Value, { 1, 1, 1, 1 } },
        LineCase { "CONNECT\r\n", K::Connect, {} }, LineCase { "xxCONNECTxx\n", K::Connect, {} },
        LineCase { "HELLO\r\n", K::Other, {} }, LineCase { "\n", K::Other, {} }));

TEST(PressSerial, ConnectIsAnsweredWithTheHeads)
{
    // Each of the four head flags becomes 1 or 0 in order; an empty array gives all zeros.
    EXPECT_EQ(ConnectedAnswer({ true, false, true, false }), QByteArray("CONNECTED 1 0 1 0\r\n"));
    EXPECT_EQ(ConnectedAnswer({}), QByteArray("CONNECTED 0 0 0 0\r\n"));
}

TEST(PressSerial, SendTimesBelow200CountAsZero)
{
    // Stored times below 200 ms, negatives included, are used as 0; from 200 up they are used as
    // stored.
    for (const auto &[stored, used] :
        { std::pair { 0, 0 }, { 150, 0 }, { 199, 0 }, { 200, 200 }, { 300, 300 }, { -5, 0 } })
        EXPECT_EQ(effectiveSendTime(stored), used) << stored;
}

class SerialOutput : public ::testing::Test
{
protected:
    // The device is a link inside a temporary folder that PtyPeer creates later, so the port can
    // stay missing until a test makes it.
    SerialOutput()
        : link(dir.filePath(QStringLiteral("press")))
        , output(sendTimer, reconnectTimer)
    {
        options.printSystemConnected = true;
        options.serialActive = true;
        options.device = link;
        output.setOptions(options);
        output.setConnectedHeads([] { return std::array<bool, 4> { true, false, true, false }; });
        QObject::connect(&output, &SerialPressOutput::logLine, [this](const QString &t) { log << t; });
    }

    // Line i carries patch i, density 100+i and sheet i, so each queued line is distinct and
    // sent() can rebuild its exact bytes.
    void queue(int count, int first = 1)
    {
        for (int i = first; i < first + count; ++i)
            output.appendPressLine(SerialPressLine({ 1, 1, i, 100 + i, 0, i, 0 }));
    }
    // The bytes the press should see for lines first to last, each ended by a carriage return and
    // a newline.
    static QByteArray sent(int first, int last)
    {
        QByteArray bytes;
        for (int i = first; i <= last; ++i)
            bytes += SerialPressLine({ 1, 1, i, 100 + i, 0, i, 0 }) + "\r\n";
        return bytes;
    }

    QTemporaryDir dir;
    QString link;
    StepTimer sendTimer;
    StepTimer reconnectTimer;
    SerialPressOptions options;
    SerialPressOutput output;
    QStringList log;
};

TEST_F(SerialOutput, WithoutSendTimeEveryLineGoesAtOnce)
{
    PtyPeer press(link);
    ASSERT_TRUE(press.ok());
    QSignalSpy state(&output, &SerialPressOutput::portStateChanged);
    ASSERT_TRUE(output.connectSerial());
    // Opening the port signals portStateChanged once.
    EXPECT_EQ(state.count(), 1);
    queue(3);
    EXPECT_TRUE(output.sendList().isEmpty());
    ASSERT_TRUE(press.waitForReceived(sent(1, 3)));
    EXPECT_EQ(press.received(), sent(1, 3));
}

TEST_F(SerialOutput, TwelveLinesFasterThanTheTimerLoseTheTwoOldest)
{
    options.sendTime = 300;
    output.setOptions(options);
    PtyPeer press(link);
    ASSERT_TRUE(press.ok());
    ASSERT_TRUE(output.connectSerial());
    output.startSendTimer(output.sendTime());
    queue(12);
    EXPECT_EQ(output.sendList().size(), 10);
    EXPECT_EQ(output.droppedLines(), 2u);
    // Each fire takes one line off the front of the list.
    for (int tick = 1; tick <= 10; ++tick) {
        sendTimer.fire();
        EXPECT_EQ(output.sendList().size(), 10 - tick);
    }
    ASSERT_TRUE(press.waitForReceived(sent(3, 12)));
    EXPECT_EQ(press.received(), sent(3, 12));
    output.stopSendTimer();
    EXPECT_FALSE(output.sendTimerActive());
}

TEST_F(SerialOutput, AnswersConnectAndHandsOnTheValuesWhateverTheirPieces)
{
    PtyPeer press(link);
    ASSERT_TRUE(press.ok());
    ASSERT_TRUE(output.connectSerial());
    QList<PressValueReport> values;
    QObject::connect(
        &output, &SerialPressOutput::pressValue, [&](const PressValueReport &v) { values << v; });
    press.write("CONNECT\r\n");
    ASSERT_TRUE(press.waitForReceived("CONNECTED 1 0 1 0\r\n"));
    // byte by byte
    for (const char c : QByteArray("VIS 12 2 0450\r\n")) {
        press.write(QByteArray(1, c));
        QCoreApplication::processEvents();
    }
    // garbled, too long, the wrong length, and a good one after them
    press.write(QByteArray("AN\xff\x01 05 1 0123\r\n") + QByteArray(5000, 'A') + "\r\n" + "VIS 12 2 0450\n"
        + "CYL 03 1 0042\r\n");
    // Of all that input only the two well-formed value lines are reported: VIS with 0450 becomes
    // {3, 2, 450, 12} and CYL with 0042 becomes {2, 1, 42, 3}.
    ASSERT_TRUE(waitUntil([&] { return values.size() == 2; }));
    EXPECT_EQ(values[0], (PressValueReport { 3, 2, 450, 12 }));
    EXPECT_EQ(values[1], (PressValueReport { 2, 1, 42, 3 }));
    // The garbled, the 5000-byte and the 14-character lines are each logged as ignored, and the
    // long one also as longer than 256.
    EXPECT_EQ(log.filter(QStringLiteral("Press line ignored")).size(), 3) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("longer than 256")).size(), 1);
}

TEST_F(SerialOutput, AMissingPortKeepsTheNewestLinesUntilItIsThere)
{
    QSignalSpy state(&output, &SerialPressOutput::portStateChanged);
    // No terminal exists at the link yet, so opening fails, test() reports NotOpen and the
    // reconnect timer starts.
    EXPECT_FALSE(output.connectSerial());
    EXPECT_EQ(output.test(), SerialPressOutput::TestResult::NotOpen);
    EXPECT_TRUE(reconnectTimer.isActive());
    EXPECT_EQ(log.filter(link).size(), 1) << "said once, not at every try";
    // While the port is missing, the list still keeps only the newest ten lines.
    queue(12);
    EXPECT_EQ(output.sendList().size(), 10);
    // A retry that still finds no port logs nothing new.
    reconnectTimer.fire();
    EXPECT_EQ(log.filter(link).size(), 1);

    PtyPeer press(link);
    ASSERT_TRUE(press.ok());
    // Once the terminal exists, one retry opens it and stops the reconnect timer; with no send
    // time, the ten kept lines then go out without a send-timer fire.
    reconnectTimer.fire();
    EXPECT_TRUE(output.isOpen());
    EXPECT_FALSE(reconnectTimer.isActive());
    ASSERT_TRUE(press.waitForReceived(sent(3, 12)));
    EXPECT_TRUE(output.sendList().isEmpty());
    ASSERT_GE(state.count(), 1);
    EXPECT_TRUE(state.last().at(0).toBool());
    // On an open port, test() writes a Test line after the flushed ones.
    EXPECT_EQ(output.test(), SerialPressOutput::TestResult::Sent);
    ASSERT_TRUE(press.waitForReceived(sent(3, 12) + "Test\r\n"));
}

TEST_F(SerialOutput, APortThatVanishesLosesNoLineOfTheSendList)
{
    options.sendTime = 300;
    output.setOptions(options);
    auto press = std::make_unique<PtyPeer>(link);
    ASSERT_TRUE(press->ok());
    ASSERT_TRUE(output.connectSerial());
    output.startSendTimer(300);
    queue(2);
    sendTimer.fire();
    ASSERT_TRUE(press->waitForReceived(sent(1, 1)));

    press.reset(); // the adapter is pulled
    QSignalSpy state(&output, &SerialPressOutput::portStateChanged);
    sendTimer.fire(); // the port went away under the line, or had gone before
    ASSERT_TRUE(waitUntil([&] { return !output.isOpen(); }));
    queue(3, 3);
    for (int i = 0; i < 3; ++i)
        sendTimer.fire();
    EXPECT_EQ(output.sendList().size(), 4);
    EXPECT_TRUE(reconnectTimer.isActive());
    EXPECT_FALSE(log.filter(QStringLiteral("lost")).isEmpty()) << log.join('\n').toStdString();

    PtyPeer back(link);
    ASSERT_TRUE(back.ok());
    reconnectTimer.fire();
    ASSERT_TRUE(output.isOpen());
    for (int i = 0; i < 4; ++i)
        sendTimer.fire();
    ASSERT_TRUE(back.waitForReceived(sent(2, 5)));
    EXPECT_EQ(back.received(), sent(2, 5));
}

TEST_F(SerialOutput, SwitchingTheChannelOffClosesThePortAndStopsTrying)
{
    PtyPeer press(link);
    ASSERT_TRUE(output.connectSerial());
    // Turning serialActive off closes the port, stops the retries, and makes connectSerial refuse
    // to open.
    options.serialActive = false;
    output.setOptions(options);
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(reconnectTimer.isActive());
    EXPECT_FALSE(output.connectSerial());
    // Lines are still kept, but nothing goes out while the channel is off.
    queue(1);
    EXPECT_EQ(output.sendList().size(), 1);
}

TEST_F(SerialOutput, PressSenderQueuesTheSerialFormWithTheLocaleSeparator)
{
    // Stubs for the pipe and the clock, since the serial channel hands the record to the output's
    // send list.
    struct NoPipe final : PipeTransport {
        PipeCallResult call(const QByteArray &) override { return {}; }
    } pipe;
    struct Clock final : PressClock {
        std::uint32_t tick() const override { return 0; }
    } clock;
    PressSender sender(pipe, clock);
    PressOptions serial;
    serial.printSystemConnected = true;
    serial.channel = Settings::PressChannel::Serial;
    sender.setOptions(serial);
    sender.setSerialQueue(&output);
    output.setOptions({}); // the channel is off here: the line stays in the list
    const QLocale before;
    // Under a German locale a density of 125 is written 1,25; the previous default locale is set
    // again right after the call.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    sender.SendPressRecord(3, 2, 7, 125, -12, 1234, 65280);
    QLocale::setDefault(before);
    ASSERT_EQ(output.sendList().size(), 1);
    EXPECT_EQ(output.sendList().first(), QByteArray(" 3 2  7 1,25  -12             1234    65280"));
}

} // namespace
