// The head link and protocol against the head emulator on a real pseudo-terminal.
#include "FrameProcessor.h"
#include "HeadCommands.h"
#include "HeadLink.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "PatchReading.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <termios.h>
#include <tuple>
#include <unistd.h>

using namespace tintor;
using tintor::test::waitUntil;

namespace
{

// Adds arm-field and reading-count helpers to the emulated-heads fixture, whose emulator, link,
// protocol, port and readings the tests below use.
struct EmulatorFixture : tintor::test::EmulatedHeads {
    // Selects patches 1 to 3 with a repeat length of 1000. Every other field keeps its default, so
    // the tests can change a single field on the copy they get.
    ArmFields threePatches() const
    {
        ArmFields fields;
        fields.patchMask = HeadCommands::patchMask(3);
        fields.repeatLength = 1000;
        return fields;
    }

    // Counts the collected readings whose head field equals the given number, so a test can wait
    // until each head has delivered its share.
    int readingsOf(int head) const
    {
        return static_cast<int>(std::count_if(
            readings.begin(), readings.end(), [head](const PatchReading &r) { return r.head == head; }));
    }
};

} // namespace

TEST_F(EmulatorFixture, ConnectSequenceReachesTheHeads)
{
    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "2" }));
    connectLink();
    EXPECT_EQ(status.text(ServiceStatusBar::Device), "Device 1");
    EXPECT_EQ(tty->description(), linkPath());
    // The calls made while connecting are cleared, so that only the operations of Connect() are
    // compared.
    port->calls.clear();
    const uint32_t start = clock.tick();
    protocol.Connect();

    EXPECT_EQ(
        port->ops(), (QStringList { "rts", "write", "write", "write", "write", "rts", "dtr", "clrdtr" }));
    // Four writes 180 ticks apart, then RTS and DTR at 720 and DTR cleared at 1120. The loop stops
    // at the shorter of the two lists, so a missing call gives a failed expectation and not an
    // out-of-range read.
    const uint32_t ticks[] = { 0, 0, 180, 360, 540, 720, 720, 1120 };
    for (size_t i = 0; i < port->calls.size() && i < std::size(ticks); ++i)
        EXPECT_EQ(port->calls[i].tick - start, ticks[i]) << i;
    EXPECT_EQ(clock.tick() - start, 2120u);
    EXPECT_TRUE(tty->rts());
    EXPECT_FALSE(tty->dtr());

    // The emulator works in its own process, so the test waits until it traces the last stop
    // before it checks what was received.
    ASSERT_TRUE(waitUntil([this] { return emulator.traced("CMD stop 3"); }));
    // Four stops for positions 0 to 3, each five bytes long and followed by the trailing zero byte
    // the link appends to every command.
    EXPECT_EQ(
        emulator.receivedHex(), "1B 44 00 0D 0A 00 1B 44 01 0D 0A 00 1B 44 02 0D 0A 00 1B 44 03 0D 0A 00");
}

TEST_F(EmulatorFixture, FramesFromTwoHeadsReachTheirPanes)
{
    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "2" }));
    connectLink();
    protocol.SendArm(1, false, threePatches());
    protocol.SendArm(2, false, threePatches());
    // Six readings per head means each of the three patches was seen at least twice.
    ASSERT_TRUE(waitUntil([this] { return readingsOf(1) >= 6 && readingsOf(2) >= 6; }));
    for (int head = 0; head < 2; ++head) {
        const LineModel &pane = protocol.MKMemo(head);
        ASSERT_GE(pane.count(), 6);
        for (int i = 0; i < pane.count(); ++i) {
            // Every frame line in a pane is 99 characters long and starts with the tag of that
            // pane's head.
            EXPECT_EQ(pane.line(i).size(), 99u);
            EXPECT_EQ(pane.line(i).substr(0, 2), (head == 0 ? "T0" : "T1"));
        }
    }
    for (const PatchReading &reading : readings) {
        EXPECT_GE(reading.patch, 1);
        EXPECT_LE(reading.patch, 3);
        EXPECT_GT(reading.visualDensity, 0);
    }
    // Only two heads are emulated, so the third pane receives nothing.
    EXPECT_TRUE(protocol.MKMemo(2).isEmpty());
    // The arm command went out byte for byte, after the stop for the same head.
    ArmFields fields = threePatches();
    fields.position = 1;
    const auto arm = HeadCommands::arm(fields);
    // The literal is split after "\x1B" because a hex escape would otherwise swallow the following
    // 'D'. The explicit length of 6 keeps the embedded trailing zero.
    QByteArray expected = QByteArray("\x1B"
                                     "D\x01\r\n\x00",
                              6)
        + QByteArray(reinterpret_cast<const char *>(arm.data()), HeadCommands::ArmLength) + '\0';
    // The bytes are converted to upper-case hex separated by spaces, the same form receivedHex()
    // uses, so a substring search finds the stop and arm sequence.
    EXPECT_TRUE(emulator.receivedHex().contains(QString::fromLatin1(expected.toHex(' ').toUpper())));
}

TEST_F(EmulatorFixture, SpeedRulesDecideWhatIsProcessed)
{
    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "1" }));
    connectLink();
    protocol.SendArm(1, false, threePatches());
    ASSERT_TRUE(waitUntil([this] { return readingsOf(1) >= 3; }));

    // At speed 0 the frames go to the debug pane, and the test waits for three of its lines to
    // contain " - ".
    emulator.control("speed 0");
    ASSERT_TRUE(waitUntil([this] { return protocol.memoDebug().count() >= 3; }));
    EXPECT_TRUE(protocol.memoDebug().text(0).contains(" - "));

    emulator.control("speed 1");
    // Waits for a full 99-character frame whose last three characters read "  1", that is, a frame
    // reported at the new speed.
    ASSERT_TRUE(waitUntil([this] {
        const std::string_view last = protocol.MKMemo(0).last();
        return last.size() == 99 && last.substr(96) == "  1";
    }));
    // Both counts are taken only once the new speed shows in the pane, so later growth of the pane
    // can be compared with the number of readings.
    const size_t processed = readings.size();
    const int shown = protocol.MKMemo(0).count();
    ASSERT_TRUE(waitUntil([&] { return protocol.MKMemo(0).count() >= shown + 3; }));
    EXPECT_EQ(readings.size(), processed); // shown at 0.1 m/s, not processed
}

TEST_F(EmulatorFixture, SilentHeadReportedAfterFourChecks)
{
    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "2", "--fault", "silent:1" }));
    QList<int> silent;
    // Reports a running web and asks for the heads to be checked, so each TimerHeadsCheckTimer()
    // call really evaluates which heads have been heard from.
    struct CheckHeads final : HeadRunState {
        bool webStopped() const override { return false; }
        bool checkHeads() const override { return true; }
    } checking;
    protocol.setRunState(&checking);
    QObject::connect(&protocol, &HeadProtocol::headSilent, [&](int position) { silent.append(position); });
    connectLink();
    protocol.SendArm(1, false, threePatches());
    protocol.SendArm(2, false, threePatches());
    // Before each check, head 0 must have produced a new line. Head 1 is reported only from the
    // fourth check onward, and only once: on the fifth check the list still holds a single entry.
    for (int check = 1; check <= 5; ++check) {
        const int before = protocol.MKMemo(0).count();
        ASSERT_TRUE(waitUntil([&] { return protocol.MKMemo(0).count() > before; }));
        protocol.TimerHeadsCheckTimer();
        EXPECT_EQ(silent, check >= 4 ? QList<int> { 1 } : QList<int> {}) << check;
    }
    // The faulted head sends no frames, so its pane stays empty.
    EXPECT_TRUE(protocol.MKMemo(1).isEmpty());
}

TEST_F(EmulatorFixture, LinkIsLostAndFoundAgain)
{
    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "1" }));
    int lost = 0, up = 0;
    QObject::connect(&link, &HeadLink::linkLost, [&] { ++lost; });
    QObject::connect(&link, &HeadLink::linkUp, [&] { ++up; });
    connectLink();
    // With the emulator gone, the link must notice the loss, stop polling through ComTimer and
    // resume the device search through ConnTimer.
    emulator.kill();
    ASSERT_TRUE(waitUntil([this] { return !link.connected(); }));
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(link.ConnTimer().isActive());
    EXPECT_FALSE(link.ComTimer().isActive());

    // A second emulator on the same path lets the search find the terminal again. The counter of 2
    // counts the first connection and the reconnection.
    tintor::test::HeadEmulatorProcess restarted;
    ASSERT_TRUE(restarted.start(linkPath(), { "--heads", "1" }));
    ASSERT_TRUE(waitUntil([this] { return link.connected(); }));
    EXPECT_EQ(up, 2);
    protocol.SendArm(1, false, threePatches());
    const size_t before = readings.size();
    // Three new readings after a fresh arm prove that frames flow again after the reconnection,
    // not only that the link reports itself up.
    ASSERT_TRUE(waitUntil([&] { return readings.size() >= before + 3; }));
    // The second emulator is a local object, so it is stopped here explicitly.
    restarted.kill();
}

TEST_F(EmulatorFixture, GarbledBytesDoNotStopTheFrames)
{
    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "1", "--fault", "garbled:5", "--seed", "9" }));
    connectLink();
    ArmFields fields = threePatches();
    fields.patchMask = HeadCommands::patchMask(8);
    protocol.SendArm(1, false, fields);
    // The test waits for enough readings and for at least one line in the service pane while every
    // fifth garbled fault is active.
    ASSERT_TRUE(waitUntil([this] { return readings.size() >= 40 && !protocol.ServiceMemo().isEmpty(); }));
    EXPECT_TRUE(link.connected());
    // Corrupted bytes must not leave short or overlong frame lines in the head's pane.
    for (int i = 0; i < protocol.MKMemo(0).count(); ++i)
        EXPECT_EQ(protocol.MKMemo(0).line(i).size(), 99u);
}

namespace
{

// The host's end of the emulator's terminal, read and written straight, without the link.
struct RawHost {
    // The descriptor is set even when open fails. The destructor closes it only when it is valid.
    int fd = -1;
    QByteArray received;

    bool open(const QString &path)
    {
        // O_NONBLOCK lets readAll return once the terminal is drained, and O_NOCTTY keeps the
        // terminal from becoming the test's controlling terminal.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw {};
        if (fd < 0 || tcgetattr(fd, &raw) != 0)
            return false;
        // Raw mode passes CR, LF and zero bytes through unchanged, so the frames and the byte
        // counts match what the emulator sent.
        cfmakeraw(&raw);
        return tcsetattr(fd, TCSANOW, &raw) == 0;
    }
    ~RawHost()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Sends the arm command followed by a zero byte, as the link does, and succeeds only when the
    // whole buffer was written in one call.
    bool arm(const ArmFields &fields)
    {
        const auto arm = HeadCommands::arm(fields);
        QByteArray command(reinterpret_cast<const char *>(arm.data()), HeadCommands::ArmLength);
        command.append('\0');
        return ::write(fd, command.constData(), static_cast<size_t>(command.size())) == command.size();
    }
    void readAll()
    {
        char buffer[65536];
        // Reads until read() returns 0 or -1; on a non-blocking descriptor, -1 also means nothing
        // more is waiting.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    }
};

// The distance goes into the slot of the chosen trigger only. The patch and repeat lengths are
// fixed at 500 and 1000.
ArmFields armFields(int position, int triggerIndex, int patches, int distance = 0)
{
    ArmFields fields;
    fields.position = static_cast<uint8_t>(position);
    fields.triggerIndex = static_cast<uint8_t>(triggerIndex);
    fields.patchMask = HeadCommands::patchMask(patches);
    fields.patchLength = 500;
    fields.repeatLength = 1000;
    fields.distances[static_cast<size_t>(triggerIndex)] = distance;
    return fields;
}

} // namespace

// The emulator at its fastest, read straight from its terminal: first nobody reads until the
// terminal is full, then everything is read. Every line arrives whole, as many as the emulator says
// it sent, and no faster than the link's 250 000 baud carries them.
TEST(HeadEmulatorPacing, AtItsFastestTheEmulatorKeepsToTheLinkAndCutsNoLine)
{
    QTemporaryDir dir;
    tintor::test::HeadEmulatorProcess emulator;
    // Speed 999 makes the emulator produce frames faster than the link can carry. The trace
    // records when and how much it sent.
    emulator.options = { "--trace", "--speed", "999", "--repeat-length", "1000" };
    QElapsedTimer running;
    running.start();
    ASSERT_TRUE(emulator.start(dir.filePath("heads"), { "--heads", "4" }));
    RawHost host;
    ASSERT_TRUE(host.open(emulator.path()));
    for (int position = 0; position < 4; ++position) {
        // Each of the four positions is armed with 64 patches of length 100, so that all four
        // heads keep the line saturated.
        ArmFields fields = armFields(position, 0, 64);
        fields.patchLength = 100;
        ASSERT_TRUE(host.arm(fields));
    }
    // Nothing has been read yet, so the emulator must reach the point where its output waits on a
    // full terminal.
    ASSERT_TRUE(waitUntil([&] { return emulator.traced("TX waits: the line is full"); }, 20000));

    // Reading now drains the terminal, and 250 complete lines show that output resumed after the
    // wait.
    ASSERT_TRUE(waitUntil(
        [&] {
            host.readAll();
            return host.received.count('\n') >= 250;
        },
        20000));
    emulator.control("quit");
    // After the quit, reading continues until the emulator has exited, so all of its output is in
    // received before the totals are checked.
    ASSERT_TRUE(waitUntil(
        [&] {
            host.readAll();
            return !emulator.running();
        },
        20000));
    const double seconds = running.elapsed() / 1000.0;
    host.readAll();
    const QByteArray &received = host.received;

    // The byte count in the emulator's summary must equal the bytes read, which proves that no
    // byte was lost or added.
    const QRegularExpression summary(QStringLiteral("(\\d+) lines sent \\((\\d+) bytes"));
    const auto match = summary.match(QString::fromLatin1(emulator.trace()));
    ASSERT_TRUE(match.hasMatch()) << emulator.trace().toStdString();
    const qint64 sentLines = match.captured(1).toLongLong();
    EXPECT_EQ(match.captured(2).toLongLong(), received.size());

    // Identification lines and frames, each ending in CR LF, none cut.
    EXPECT_TRUE(received.endsWith("\r\n"));
    const QList<QByteArray> lines = received.split('\n');
    // A frame is 'T', a head digit, two numbers and seventeen signed numbers. The CR stays at the
    // end because the text is split on LF only.
    const QRegularExpression frame(QStringLiteral("^T[0-3] +\\d+ +\\d+( +-?\\d+){17}\\r$"));
    const QRegularExpression identification(QStringLiteral("^SYS: MKID:[0-3] .*\\r$"));
    qint64 frames = 0;
    // The last piece after the final LF is empty, so k + 1 < size skips it.
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        const QString line = QString::fromLatin1(lines.at(k));
        const bool isFrame = frame.match(line).hasMatch();
        frames += isFrame ? 1 : 0;
        EXPECT_TRUE(isFrame || identification.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(lines.size() - 1, sentLines);
    EXPECT_GT(frames, 200);
    // 101 bytes a frame line at 25 000 bytes a second: about 247 a second, a few lines of slack.
    EXPECT_LE(static_cast<double>(received.size()), seconds * 25000 + 1000)
        << received.size() << " bytes in " << seconds << " s";
}

// Two heads on a web faster than the link carries (a one-trigger strip of 8 patches and a
// three-trigger strip of 8 + 6 + 4): the heads skip whole repeats, so every patch of each strip
// is read about as often as the others, none left out.
TEST(HeadEmulatorPacing, ABusyLinkSkipsWholeRepeatsSoEveryPatchIsRead)
{
    QTemporaryDir dir;
    tintor::test::HeadEmulatorProcess emulator;
    ASSERT_TRUE(
        emulator.start(dir.filePath("heads"), { "--heads", "2", "--sees", "1:8", "--sees", "2:8+6+4" }));
    RawHost host;
    ASSERT_TRUE(host.open(emulator.path()));
    // Position 0 sees a single trigger of 8 patches. Position 1 is armed for triggers 2, 1 and 0
    // with 4, 6 and 8 patches, at distances 6000, 3000 and 0.
    ASSERT_TRUE(host.arm(armFields(0, 0, 8)));
    ASSERT_TRUE(host.arm(armFields(1, 2, 4, 6000)));
    ASSERT_TRUE(host.arm(armFields(1, 1, 6, 3000)));
    ASSERT_TRUE(host.arm(armFields(1, 0, 8)));

    // (head, trigger, patch) -> frames read.
    std::map<std::tuple<int, int, int>, int> counts;
    // Only text up to the last LF is parsed; a partial line stays in received for the next call.
    auto countFrames = [&] {
        host.readAll();
        const qsizetype end = host.received.lastIndexOf('\n') + 1;
        for (const QByteArray &line : host.received.left(end).split('\n')) {
            // The head comes from column 1, the trigger from column 88 and the patch from columns
            // 12 and 13, each as a digit or a trimmed number.
            if (line.size() == 100 && line.startsWith('T')) // 99 characters and the CR
                ++counts[{ line.at(1) - '0', line.at(88) - '0', line.mid(12, 2).trimmed().toInt() }];
        }
        host.received.remove(0, end);
    };
    // Patch counts per head and trigger, matching the --sees options given to the emulator.
    const int expected[2][3] = { { 8, 0, 0 }, { 8, 6, 4 } };
    // operator[] inserts zero for a patch that was never read, so a missing patch drags the
    // minimum down to 0 instead of being skipped.
    auto least = [&] {
        int fewest = INT_MAX;
        for (int head = 0; head < 2; ++head)
            for (int trigger = 0; trigger < 3; ++trigger)
                for (int patch = 0; patch < expected[head][trigger]; ++patch)
                    fewest = std::min(fewest, counts[{ head, trigger, patch }]);
        return fewest;
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            countFrames();
            return least() >= 10;
        },
        20000));
    emulator.quit();
    EXPECT_TRUE(emulator.traced("frames not sent: the link was busy"));
    EXPECT_FALSE(emulator.traced(" 0 frames not sent")); // the web is faster than the link
    int most = 0;
    for (const auto &[key, count] : counts)
        most = std::max(most, count);
    // The spread between the most and the least frequently read patch must stay within two, so
    // whole repeats were skipped and not single patches.
    EXPECT_LE(most, least() + 2) << "some patches are read more often than others";
}

TEST(HeadEmulatorOptions, HelpListsTheOptionsAndBadValuesAreRefused)
{
    QProcess help;
    help.start(tintor::test::binFile("tintor-headsim"), { "--help" });
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    for (const char *option : { "--heads", "--serials", "--numbers", "--speed", "--repeat-length", "--seed",
             "--fault", "--device", "--link", "--baud" })
        EXPECT_TRUE(text.contains(option)) << option;
    // The real maximum of the link is told.
    EXPECT_TRUE(text.contains("at most about 247 frame lines a second"));

    // Each entry is an out-of-range or malformed value for one option. The emulator must refuse it
    // with exit code 2, print nothing on standard output, and prefix its error with the program
    // name.
    const QStringList refused[] = {
        { "--heads", "5" },
        { "--heads", "0" },
        { "--serials", "1,2,3,4,5" },
        { "--speed", "1000" },
        { "--repeat-length", "0" },
        { "--seed", "x" },
        { "--baud", "100" },
        { "--baud", "fast" },
        { "--fault", "silent" },
        { "--fault", "garbled:2000" },
        { "--fault", "misplaced:0" },
        { "--fault", "smoke" },
    };
    for (const QStringList &arguments : refused) {
        QProcess emulator;
        emulator.start(tintor::test::binFile("tintor-headsim"), arguments);
        ASSERT_TRUE(emulator.waitForFinished(10000));
        EXPECT_EQ(emulator.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(emulator.readAllStandardOutput().isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(emulator.readAllStandardError().startsWith("tintor-headsim: "));
    }
}
