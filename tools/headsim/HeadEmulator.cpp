/*
 * Emulates up to four measuring heads behind a serial link. The host's bytes arrive through
 * readHost, parseCommands cuts them into commands, and execute and arm apply each command to the
 * heads at the addressed position. On each tick of repeatTimer_, planFrames gives every patch of
 * an armed trigger a due time within the repeat interval. planned_ holds these frames sorted, and
 * sendDueFrames with frameTimer_ turns them into text lines. Every outgoing line goes through send
 * into waiting_, and writeWaiting paces it to the link's rate with linkFreeUs_ on clock_, woken
 * again by linkTimer_ or the write notifier. start must run first, since it opens masterFd_ and
 * creates both notifiers; control changes options_ while the emulator runs.
 */
#include "HeadEmulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <algorithm>
#include <asm/termbits.h>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tintor::headsim
{

namespace
{

// Every host command begins with this byte; parseCommands drops whatever comes before it.
constexpr char Escape = 0x1B;

// Raw bytes, no echo, no translation; with a rate for a real serial line.
bool makeRaw(int fd, int baudRate)
{
    // termios2 with TCGETS2/TCSETS2 is used so that BOTHER can set a rate, such as 250000, that
    // has no Bxxx constant.
    struct termios2 settings;
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    // With break handling, parity marking, bit stripping, CR/NL translation and XON/XOFF off,
    // every byte value passes as sent, including 0x0D, 0x0A and the host's zero byte.
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN and VTIME at zero, reads return at once with what is there; together with
    // O_NONBLOCK, the read loop ends on EAGAIN.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (baudRate > 0) {
        // Both the output and the input rate fields (the latter shifted by IBSHIFT) are cleared
        // before BOTHER makes the kernel take c_ispeed and c_ospeed as plain numbers.
        settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
        settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
        settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(baudRate);
    }
    return ioctl(fd, TCSETS2, &settings) == 0;
}

// Upper-case hex with a space between bytes for trace lines, e.g. ESC 'D' gives "1B 44".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

HeadEmulator::HeadEmulator(const HeadSimOptions &options, QObject *parent)
    : QObject(parent)
    , options_(options)
    , ink_(options.seed)
    , garble_(options.seed ^ 0x9E3779B9u)
{
    // Only the first options_.heads entries are set up, and every loop over heads_ stops there. As
    // a worked start, with seed 10 (seed % 7 = 3), head 1's counter starts at 20 and head 2's at
    // 40.
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        head.serial = options_.serials[static_cast<size_t>(i)];
        head.number = options_.numbers[static_cast<size_t>(i)];
        head.position = options_.positions[static_cast<size_t>(i)];
        // Heads are switched on at different times: their repeat counters are not in step.
        head.repeatCounter = 17 * i + static_cast<int>(options_.seed % 7) * i;
    }
    // The precise timer type keeps the millisecond intervals close, since frame due times and link
    // pacing are measured on clock_.
    repeatTimer_.setTimerType(Qt::PreciseTimer);
    connect(&repeatTimer_, &QTimer::timeout, this, &HeadEmulator::repeatTick);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    // frameTimer_ is single-shot; sendDueFrames restarts it for the earliest frame still planned.
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, &HeadEmulator::sendDueFrames);
    linkTimer_.setTimerType(Qt::PreciseTimer);
    // linkTimer_ is single-shot; writeWaiting starts it only while the link is still carrying an
    // earlier line.
    linkTimer_.setSingleShot(true);
    connect(&linkTimer_, &QTimer::timeout, this, &HeadEmulator::writeWaiting);
    // clock_ is the base of PlannedFrame::due in milliseconds and of linkFreeUs_ in microseconds.
    clock_.start();
}

bool HeadEmulator::Head::armed() const
{
    // A head counts as armed when any of its triggers is armed; repeatTick skips heads that are
    // not.
    return std::any_of(triggers.begin(), triggers.end(), [](const Trigger &t) { return t.armed; });
}

HeadEmulator::~HeadEmulator()
{
    // With a device, only masterFd_ was opened and slaveFd_ stays -1. If start fails, a descriptor
    // it opened is closed here.
    if (masterFd_ >= 0)
        ::close(masterFd_);
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
}

bool HeadEmulator::start(QString &path, QString &error)
{
    // With a device path, the emulator speaks on that serial line at LinkBaud. Otherwise it
    // creates a pseudo-terminal whose slave path the host opens.
    if (!options_.device.isEmpty()) {
        masterFd_ = ::open(
            QFile::encodeName(options_.device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (masterFd_ < 0 || !makeRaw(masterFd_, LinkBaud)) {
            error = QStringLiteral("cannot open %1: %2")
                        .arg(options_.device, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        path = options_.device;
    } else {
        // grantpt and unlockpt must succeed before the slave can be opened, and ptsname gives the
        // path that start returns.
        masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (masterFd_ < 0 || grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0) {
            error = QStringLiteral("cannot create a pseudo-terminal: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        const char *name = ptsname(masterFd_);
        if (!name) {
            error = QStringLiteral("pseudo-terminal has no name");
            return false;
        }
        path = QString::fromLocal8Bit(name);
        // The slave is made raw with rate 0 because a pseudo-terminal carries no real rate; pacing
        // to options_.baud comes from writeWaiting.
        slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slaveFd_ < 0 || !makeRaw(slaveFd_, 0)) {
            error = QStringLiteral("cannot set up %1").arg(path);
            return false;
        }
    }
    // The read notifier drives readHost. The write notifier stays off until a write finds the
    // terminal's buffer full.
    notifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HeadEmulator::readHost);
    writable_ = new QSocketNotifier(masterFd_, QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, &HeadEmulator::writeWaiting);
    // Each head identifies itself once at start, as after power-on; heads at silent positions send
    // nothing.
    for (int i = 0; i < options_.heads; ++i)
        sendIdentification(heads_[static_cast<size_t>(i)]);
    scheduleRepeats();
    // Only a pseudo-terminal gives a slave descriptor to look at, so the reset line is polled
    // every 20 ms there and not watched on a device.
    if (slaveFd_ >= 0) {
        connect(&resetLineTimer_, &QTimer::timeout, this, &HeadEmulator::watchResetLine);
        resetLineTimer_.start(20);
    }
    return true;
}

void HeadEmulator::trace(const QString &text)
{
    // The stream is flushed after each line so that trace output appears in the order of events.
    if (options_.trace) {
        QTextStream err(stderr);
        err << text << '\n';
        err.flush();
    }
}

void HeadEmulator::scheduleRepeats()
{
    // The repeat interval is the repeat length over the speed, e.g. repeatLength 6000 and speed 30
    // give 200 ms. The max with 1 keeps the interval above zero, and a standing web uses
    // standstillInterval instead.
    const bool standing = options_.speed == 0 || options_.stopped;
    // One print repeat passes in repeat length / speed milliseconds (0.1 mm over 0.1 m/s).
    const int interval
        = standing ? options_.standstillInterval : std::max(1, options_.repeatLength / options_.speed);
    repeatTimer_.start(interval);
}

void HeadEmulator::readHost()
{
    char buffer[4096];
    for (;;) {
        // The loop reads until EAGAIN, so one notifier activation empties everything the kernel
        // holds.
        const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
        if (n > 0) {
            const QByteArray bytes(buffer, static_cast<qsizetype>(n));
            trace(QStringLiteral("RX ") + hex(bytes));
            pending_.append(bytes);
            continue;
        }
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The served device hung up (adapter unplugged): the line would stay readable forever.
            notifier_->setEnabled(false);
            QTextStream(stderr) << "tintor-headsim: " << options_.device << ": line lost\n";
            QCoreApplication::exit(1);
            return;
        }
        // EAGAIN means nothing more is there for now; what was gathered is parsed once.
        break;
    }
    parseCommands();
}

void HeadEmulator::parseCommands()
{
    // Commands are ESC, letter, fixed binary fields, CR LF; the host adds a zero byte after each.
    for (;;) {
        // Bytes before the next ESC, such as the zero byte the host adds, are dropped; with no ESC
        // at all the whole buffer goes.
        const qsizetype start = pending_.indexOf(Escape);
        if (start < 0) {
            pending_.clear();
            return;
        }
        pending_.remove(0, start);
        // Four bytes are needed to choose a length: the letter at index 1 and, for 'E', the
        // sub-code at index 3.
        if (pending_.size() < 4)
            return;
        int length = 0;
        switch (pending_.at(1)) {
        case 'D':
        case 'P':
            // Stop and query are ESC, letter, position byte, CR, LF.
            length = 5;
            break;
        case 'E':
            // The set-position command is checked with the zero byte the link sends after it.
            length = pending_.at(3) == 7 ? 33 : 31;
            break;
        default:
            // For an unknown letter only the ESC is dropped, so a real command further on is still
            // found.
            pending_.remove(0, 1);
            continue;
        }
        // An incomplete command stays in pending_ until more bytes arrive.
        if (pending_.size() < length)
            return;
        const QByteArray command = pending_.left(length);
        // A valid set-position is passed on without its zero byte, so execute recognizes it by its
        // size of 32.
        if (length == 33) {
            const QString fault = setPositionFault(command);
            if (fault.isEmpty()) {
                pending_.remove(0, length);
                execute(command.left(32));
            } else {
                trace(QStringLiteral("BAD set-position (%1) %2").arg(fault, hex(command)));
                // Only the ESC is dropped, so an ESC inside the rejected bytes can start the next
                // command.
                pending_.remove(0, 1);
            }
            continue;
        }
        // Stop, query and arm commands are accepted only when their fixed length ends in CR LF.
        if (command.endsWith("\r\n")) {
            pending_.remove(0, length);
            execute(command);
        } else {
            trace(QStringLiteral("BAD ") + hex(command));
            pending_.remove(0, 1);
        }
    }
}

void HeadEmulator::execute(const QByteArray &command)
{
    // Words are big-endian, e.g. bytes 0x01 0x2C give 300.
    const auto byte = [&command](int i) { return static_cast<uint8_t>(command.at(i)); };
    const auto word = [&byte](int i) { return byte(i) * 256 + byte(i + 1); };
    const int position = byte(2);
    const char letter = command.at(1);
    // A command reaches every head at the addressed position, so two heads sharing a position
    // (e.g. after "misplace") both act on it.
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        if (head.position != position)
            continue;
        if (letter == 'D') {
            for (Trigger &trigger : head.triggers)
                trigger.armed = false;
        } else if (letter == 'P') {
            sendIdentification(head);
        } else if (command.size() == 32) {
            // A head moves only when word 6 matches its serial and the new position in word 10 is
            // 0 to 3; other heads at the position ignore the command.
            if (word(6) == head.serial && word(10) <= 3) {
                head.position = word(10);
                trace(QStringLiteral("MOVE %1 %2").arg(head.serial).arg(head.position));
                break; // the moved head must not answer again under its new position
            }
        } else {
            // What remains is the 31-byte arm command.
            arm(head, command);
        }
    }
    // The trace is written once per command, not once per head.
    if (letter == 'D')
        trace(QStringLiteral("CMD stop %1").arg(position));
    else if (letter == 'P')
        trace(QStringLiteral("CMD query %1").arg(position));
    else if (command.size() == 32)
        trace(QStringLiteral("CMD set-position %1 %2 %3 %4")
                  .arg(position)
                  .arg(word(4))
                  .arg(word(6))
                  .arg(word(10)));
    else
        trace(QStringLiteral("CMD arm %1 %2 %3")
                  .arg(position)
                  .arg(byte(3))
                  .arg(QString::fromLatin1(command.mid(4, 8).toHex().toUpper())));
}

bool HeadEmulator::seesWholeStrip(const Head &head) const
{
    // Per position, seesTriggers lists the patch count expected for each trigger index; an empty
    // list sets no condition.
    const std::vector<int> &counts = options_.seesTriggers[static_cast<size_t>(head.position)];
    if (counts.empty())
        return true;
    for (size_t t = 0; t < head.triggers.size(); ++t) {
        const Trigger &trigger = head.triggers[t];
        // For example, counts {8, 4} need trigger 0 armed with 8 mask bits, trigger 1 armed with
        // 4, and triggers 2 to 4 unarmed; otherwise the head sends no frames at all.
        if (t >= counts.size()) {
            if (trigger.armed)
                return false;
            continue;
        }
        if (!trigger.armed || std::popcount(trigger.mask) != counts[t])
            return false;
        // A seesLength of 0 accepts any patch length.
        const int length = options_.seesLength[static_cast<size_t>(head.position)];
        if (length != 0 && trigger.patchLength != length)
            return false;
    }
    return true;
}

bool HeadEmulator::seesArmedStrip(int position, uint64_t mask, int patchLength) const
{
    const size_t p = static_cast<size_t>(position);
    if (!options_.seesTriggers[p].empty())
        return true; // decided for the whole strip when frames are planned
    // A seesPatches of 0 accepts any mask. Otherwise, e.g. with 12, only a mask with exactly 12
    // set bits is seen.
    if (options_.seesPatches[p] == 0)
        return true;
    const int patches = std::popcount(mask);
    return patches == options_.seesPatches[p]
        && (options_.seesLength[p] == 0 || patchLength == options_.seesLength[p]);
}

void HeadEmulator::sendIdentification(const Head &head)
{
    // Silent positions do not identify themselves. The number and serial are right-aligned in six
    // columns with spaces, which keeps the fixed columns named below.
    if (options_.silent[static_cast<size_t>(head.position)])
        return;
    // Position in column 11, first number in columns 21 to 26, serial in columns 32 to 37.
    send(QStringLiteral("SYS: MKID:%1 NR:     %2 SER:%3 FW 1.07")
             .arg(head.position)
             .arg(head.number, 6)
             .arg(head.serial, 6)
             .toLatin1());
}

void HeadEmulator::arm(Head &head, const QByteArray &command)
{
    const auto byte = [&command](int i) { return static_cast<uint8_t>(command.at(i)); };
    const auto word = [&byte](int i) { return byte(i) * 256 + byte(i + 1); };
    // Arm layout: byte 3 is the trigger index, words 4 to 10 the mask (most significant first),
    // byte 12 the relative flag, word 13 the patch length, word 15 the repeat length, words 17 to
    // 25 the five distances, word 27 the delay, then CR LF at 29 and 30.
    const int index = byte(3);
    // An index of Triggers or more arms nothing.
    if (index >= Triggers) {
        trace(QStringLiteral("BAD arm: trigger index %1").arg(index));
        return;
    }
    Trigger &trigger = head.triggers[static_cast<size_t>(index)];
    trigger.armed = true;
    // The drift clock starts at the first arming and is never restarted, so drift minutes run on
    // across resets and later armings.
    if (!driftClock_.isValid())
        driftClock_.start();
    trigger.mask = 0;
    // For example, the words 0, 0, 0, 0x000F give mask 0xF: bits 0 to 3, the first four patches.
    for (int w = 0; w < 4; ++w)
        trigger.mask = (trigger.mask << 16) | static_cast<uint64_t>(word(4 + 2 * w));
    trigger.relative = byte(12) == 1;
    trigger.patchLength = word(13);
    trigger.repeatLength = word(15);
    for (int k = 0; k < Triggers; ++k)
        trigger.distances[static_cast<size_t>(k)] = word(17 + 2 * k);
    trigger.delay = word(27);
    // Whether the strip is seen is decided once, when the trigger is armed.
    trigger.seen = seesArmedStrip(head.position, trigger.mask, trigger.patchLength);
}

QString HeadEmulator::setPositionFault(const QByteArray &command)
{
    const auto byte = [&command](int i) { return static_cast<uint8_t>(command.at(i)); };
    // The checks run in order, and the first failure names the reason. Word 8 must be 0x0009, and
    // bytes 12 to 29 must all be zero; words 4, 6 (the serial) and 10 (the new position) may vary.
    if (byte(3) != 7)
        return QStringLiteral("sub-code");
    if (byte(8) != 0 || byte(9) != 9)
        return QStringLiteral("constant word");
    for (int i = 12; i < 30; ++i)
        if (byte(i) != 0)
            return QStringLiteral("zero words");
    if (byte(30) != 0x0D || byte(31) != 0x0A)
        return QStringLiteral("line end");
    if (byte(32) != 0)
        return QStringLiteral("trailing zero byte");
    return {};
}

void HeadEmulator::repeatTick()
{
    const bool standing = options_.speed == 0 || options_.stopped;
    const int speed = standing ? 0 : options_.speed;
    // The timer's interval is the time one repeat takes; planFrames spreads the frames over it.
    const int interval = repeatTimer_.interval();
    // A head measures no faster than its link carries: while the link is behind, the repeat that
    // passes now is skipped whole by every head, so no patch of a strip is favoured over another.
    const bool linkBehind = waiting_.size() + planned_.size() >= MaxWaitingLines;
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        if (!head.armed() || options_.silent[static_cast<size_t>(head.position)])
            continue;
        // A standing web does not move the print under the head: the counter stands too.
        if (!standing)
            ++head.repeatCounter;
        // While the link is behind, the counter still advances, so the repeat numbers in later
        // frames show the repeats that were skipped.
        planFrames(i, speed, interval, linkBehind);
    }
    // Frames with offset 0 go out at once; later ones are sent through frameTimer_.
    sendDueFrames();
}

void HeadEmulator::planFrames(int headIndex, int speed, int repeatInterval, bool skip)
{
    const Head &head = heads_[static_cast<size_t>(headIndex)];
    const qint64 now = clock_.elapsed();
    // A head that does not see its whole strip plans nothing and counts nothing as skipped.
    if (!seesWholeStrip(head))
        return;
    for (int t = 0; t < Triggers; ++t) {
        const Trigger &trigger = head.triggers[static_cast<size_t>(t)];
        if (!trigger.armed || !trigger.seen)
            continue;
        // Places along the repeat in 0.01 mm: the delay, the trigger's distance, then one patch
        // length per patch; the repeat length (0.1 mm) closes the circle.
        const int repeat = (trigger.repeatLength > 0 ? trigger.repeatLength : options_.repeatLength) * 10;
        int patch = 0;
        for (int bit = 0; bit < Patches; ++bit) {
            if (!(trigger.mask & (uint64_t(1) << bit)))
                continue;
            // For example, delay 500, distance 1000, patch length 800 and repeat 60000 put the
            // third set bit (patch 2) at 3100. With a 200 ms interval, its offset is 3100 * 200 /
            // 60000 = 10 ms.
            const qint64 place
                = (static_cast<qint64>(trigger.delay) + trigger.distances[static_cast<size_t>(t)]
                      + static_cast<qint64>(patch) * trigger.patchLength)
                % std::max(1, repeat);
            // A standing web sends all frames of the repeat at the tick.
            const qint64 offset = speed == 0 ? 0 : place * repeatInterval / std::max(1, repeat);
            if (skip)
                ++sent_.skipped;
            else
                planned_.push_back({ now + offset, headIndex, t, patch, bit, head.repeatCounter, speed });
            // patch counts only the set bits, so frame patch numbers run 0, 1, 2, and so on, while
            // bit keeps the place in the mask.
            ++patch;
        }
    }
    if (skip)
        return;
    // The stable sort keeps frames with equal due times in planning order, so sendDueFrames can
    // take them from the front.
    std::stable_sort(planned_.begin(), planned_.end(),
        [](const PlannedFrame &a, const PlannedFrame &b) { return a.due < b.due; });
}

void HeadEmulator::sendDueFrames()
{
    const qint64 now = clock_.elapsed();
    size_t sent = 0;
    // Because planned_ is sorted, sending stops at the first frame not yet due.
    while (sent < planned_.size() && planned_[sent].due <= now)
        sendFrame(planned_[sent++]);
    planned_.erase(planned_.begin(), planned_.begin() + static_cast<std::ptrdiff_t>(sent));
    if (!planned_.empty())
        frameTimer_.start(static_cast<int>(std::max<qint64>(0, planned_.front().due - now)));
}

void HeadEmulator::sendFrame(const PlannedFrame &frame)
{
    const Head &head = heads_[static_cast<size_t>(frame.head)];
    const Trigger &trigger = head.triggers[static_cast<size_t>(frame.trigger)];
    if (!trigger.armed || options_.silent[static_cast<size_t>(head.position)])
        return; // stopped or fallen silent since the frame was planned
    // A density set by "ink" above 0 replaces the ink model's measurement for that frame patch.
    const double solid = head.solidDensity[static_cast<size_t>(frame.patch % Patches)];
    // The ink model's patch comes from the trigger and the mask bit, e.g. trigger 1 and bit 5 give
    // 18.
    const int inkPatch = (frame.trigger * 13 + frame.bit) % Patches;
    InkModel::Values values = solid > 0 ? ink_.measureSolid(inkPatch, solid, trigger.relative)
                                        : ink_.measure(inkPatch, frame.repeatCounter, trigger.relative);
    // The drifts get the head's position, the mask bit counted from 1, and the minutes since the
    // first arming.
    if (!options_.drifts.empty())
        ApplyInkDrifts(options_.drifts, head.position, frame.bit + 1, driftMinutes(), values);
    char text[128];
    // The counter is taken modulo 100000000 to fit its 8 columns, and the patch modulo 100 to fit
    // its 2, e.g. "T1       42  3".
    int n = std::snprintf(
        text, sizeof text, "T%d %8d %2d", head.position, frame.repeatCounter % 100000000, frame.patch % 100);
    // Fifteen values of width 4: the ink model's channels, zeros after them, and the trigger index
    // in the last column. Then come the reference (width 5) and the speed (width 3).
    for (int k = 0; k < 15; ++k) {
        const int value = k < InkModel::Channels ? values[static_cast<size_t>(k)]
            : k == 14                            ? frame.trigger
                                                 : 0;
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %4d", value);
    }
    n += std::snprintf(
        text + n, sizeof text - static_cast<size_t>(n), " %5d %3d", ink_.reference(), frame.speed);
    send(QByteArray(text, n));
}

void HeadEmulator::watchResetLine()
{
    struct termios2 settings;
    if (ioctl(slaveFd_, TCGETS2, &settings) != 0)
        return;
    const bool on = (settings.c_cflag & CMSPAR) != 0;
    // Only changes count: resetLine_ holds the last state seen, and only the change from on to off
    // re-identifies the heads.
    if (on == resetLine_)
        return;
    resetLine_ = on;
    trace(on ? QStringLiteral("DTR on") : QStringLiteral("DTR off"));
    if (on)
        return;
    // The end of the pulse: every head starts again and identifies itself. (The host stops every
    // head before the pulse; the arming that may follow at once must not be lost to a late look at
    // the line, so the reset leaves the triggers alone.)
    for (int i = 0; i < options_.heads; ++i)
        sendIdentification(heads_[static_cast<size_t>(i)]);
}

void HeadEmulator::setInk(int position, int patch, double density)
{
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        if (head.position == position)
            head.solidDensity[static_cast<size_t>(patch - 1)] = density;
    }
}

double HeadEmulator::driftMinutes() const
{
    // Before the first arming there is no drift.
    return driftClock_.isValid() ? driftClock_.elapsed() / 60000.0 : 0.0;
}

void HeadEmulator::send(QByteArray line)
{
    // CR LF is added before garbling, so line ends can be garbled too.
    line.append("\r\n");
    if (options_.garbledPerMille > 0) {
        // Each byte is replaced independently with probability garbledPerMille / 1000, e.g. 5
        // changes about one byte in 200, and 1000 changes every byte.
        std::uniform_int_distribution<int> perMille(0, 999);
        std::uniform_int_distribution<int> anyByte(0, 255);
        for (char &c : line)
            if (perMille(garble_) < options_.garbledPerMille)
                c = static_cast<char>(anyByte(garble_));
    }
    // Queueing first keeps lines in order even when earlier ones are still waiting.
    waiting_.push_back(std::move(line));
    writeWaiting();
}

void HeadEmulator::writeWaiting()
{
    while (!waiting_.empty() && masterFd_ >= 0) {
        const QByteArray &line = waiting_.front();
        const qint64 nowUs = clock_.nsecsElapsed() / 1000;
        // Time on the wire, e.g. an 80-byte line at 250000 baud takes 80 * 10 * 1000000 / 250000 =
        // 3200 µs.
        const qint64 lineUs = static_cast<qint64>(line.size()) * BitsPerByte * 1000000 / options_.baud;
        if (startedBytes_ == 0) {
            // The link carries one byte in ten bit times: the next line goes to the transmitter
            // when the one before it is its last (a UART holds one line ahead of the wire). At a
            // rate whose lines are shorter than the timer's millisecond, 2 ms are held ahead, so
            // the link is not left idle between two wake-ups.
            const qint64 aheadUs = std::max<qint64>(lineUs, 2000);
            // For example, with the link free at 10000 µs and a 3200 µs line, writing may start at
            // 6800 µs. At 5000 µs the timer waits (1800 + 999) / 1000 = 2 ms, rounded up.
            if (nowUs < linkFreeUs_ - aheadUs) {
                if (!linkTimer_.isActive())
                    linkTimer_.start(static_cast<int>((linkFreeUs_ - aheadUs - nowUs + 999) / 1000));
                return;
            }
        }
        // The flag is taken before the write, because writeFirstLine resets startedBytes_ once a
        // line is whole.
        const bool starting = startedBytes_ == 0;
        const ssize_t n = writeFirstLine();
        if (n < 0 && errno == EINTR)
            continue;
        // The link's end time advances from the later of now and the previous end, so an idle link
        // banks no time.
        if (n > 0 && starting)
            linkFreeUs_ = std::max(linkFreeUs_, nowUs) + lineUs;
        if (n > 0 && startedBytes_ == 0) { // written whole
            fullTraced_ = false;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return; // the line is gone (the reader hung up): the read side reports it
        // The terminal's buffer is full (nobody reading): the line waits, whole or the rest of it.
        if (!fullTraced_)
            trace(QStringLiteral("TX waits: the line is full"));
        fullTraced_ = true;
        // The rest of a partly written line goes out when the terminal has room, without a new
        // pacing check, since startedBytes_ is not zero.
        writable_->setEnabled(true);
        return;
    }
    // With the queue empty, the write notifier is turned off; writable_ is null before start.
    if (writable_)
        writable_->setEnabled(false);
}

void HeadEmulator::finishStartedLine(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // This blocking loop runs outside the event loop. It stops when the line is done, at the
    // timeout, or on a hard write error.
    while (startedBytes_ > 0 && !waiting_.empty() && waited.elapsed() < timeoutMs) {
        pollfd room { masterFd_, POLLOUT, 0 };
        ::poll(&room, 1, static_cast<int>(std::max<qint64>(1, timeoutMs - waited.elapsed())));
        if (writeFirstLine() < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
    }
}

ssize_t HeadEmulator::writeFirstLine()
{
    const QByteArray &line = waiting_.front();
    // The write starts at startedBytes_, so only the unwritten rest of the line is sent.
    const ssize_t n = ::write(
        masterFd_, line.constData() + startedBytes_, static_cast<size_t>(line.size() - startedBytes_));
    if (n > 0)
        startedBytes_ += n;
    // Lines and bytes are counted only when a line is whole; a partial line stays first in
    // waiting_.
    if (startedBytes_ == line.size()) {
        ++sent_.lines;
        sent_.bytes += line.size();
        startedBytes_ = 0;
        waiting_.pop_front();
    }
    return n;
}

void HeadEmulator::drain(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    if (slaveFd_ < 0) {
        if (masterFd_ >= 0)
            ::ioctl(masterFd_, TCSBRK, 1); // waits until the output is on the wire
        return;
    }
    // The host side of a pseudo-terminal loses what it has not read when this side closes. What
    // was written reaches its read queue a moment later: it counts as read once the queue stayed
    // empty over a few looks. A host that stopped reading is not waited for.
    int unread = 0;
    int last = -1;
    int stalled = 0;
    // The wait ends after 4 looks in a row with nothing unread (about 20 ms), after 10 looks in a
    // row where the unread count did not shrink, or at the timeout.
    for (int quiet = 0; quiet < 4 && stalled < 10 && waited.elapsed() < timeoutMs;) {
        ::poll(nullptr, 0, 5);
        if (::ioctl(slaveFd_, FIONREAD, &unread) != 0)
            return;
        quiet = unread > 0 ? 0 : quiet + 1;
        stalled = unread > 0 && unread >= last ? stalled + 1 : 0;
        last = unread;
    }
}

QString HeadEmulator::summary() const
{
    // For example, 1000000 bytes at 250000 baud are 40 s of the link.
    const double linkSeconds = static_cast<double>(sent_.bytes) * BitsPerByte / options_.baud;
    return QStringLiteral("%1 lines sent (%2 bytes, %3 s of the link at %4 baud), %5 frames not sent: the "
                          "link was busy")
        .arg(sent_.lines)
        .arg(sent_.bytes)
        .arg(linkSeconds, 0, 'f', 3)
        .arg(options_.baud)
        .arg(sent_.skipped);
}

void HeadEmulator::control(const QString &line)
{
    // Missing numbers read as 0 through toInt, so "silent" alone silences position 0.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words.at(0);
    const int a = words.value(1).toInt();
    const int b = words.value(2).toInt();
    // A speed change restarts the repeat timer at the new interval.
    if (verb == QLatin1String("speed") && a >= 0 && a <= 999) {
        options_.speed = a;
        scheduleRepeats();
    } else if (verb == QLatin1String("silent") && a >= 0 && a <= 3) {
        // silent and talk take a position; misplace takes a head index a and a new position b.
        options_.silent[static_cast<size_t>(a)] = true;
    } else if (verb == QLatin1String("talk") && a >= 0 && a <= 3) {
        options_.silent[static_cast<size_t>(a)] = false;
    } else if (verb == QLatin1String("garble") && a >= 0 && a <= 1000) {
        options_.garbledPerMille = a;
    } else if (verb == QLatin1String("misplace") && a >= 0 && a < options_.heads && b >= 0 && b <= 3) {
        heads_[static_cast<size_t>(a)].position = b;
    } else if (verb == QLatin1String("ink")) {
        bool ok = false;
        const double density = words.value(3).toDouble(&ok);
        if (words.size() != 4 || a < 0 || a > 3 || b < 1 || b > Patches || !ok || density < 0
            || density > 4) {
            trace(
                QStringLiteral("ERR ink takes H (0-3), P (1-64) and D (0 to 4): \"%1\"").arg(line.trimmed()));
            return;
        }
        // ink takes a position, a patch counted from 1, and a density from 0 to 4; a density of 0
        // gives the patch back to the ink model.
        setInk(a, b, density);
    } else if (verb == QLatin1String("stop-web")) {
        options_.stopped = true;
        scheduleRepeats();
    } else if (verb == QLatin1String("run-web")) {
        options_.stopped = false;
        scheduleRepeats();
    } else if (verb == QLatin1String("quit")) {
        // quit returns without an OK trace.
        QCoreApplication::quit();
        return;
    } else {
        trace(QStringLiteral("ERR unknown control \"%1\"").arg(line.trimmed()));
        return;
    }
    trace(QStringLiteral("OK ") + line.trimmed());
}

} // namespace tintor::headsim
