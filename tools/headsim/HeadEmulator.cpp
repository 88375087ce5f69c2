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
#include <sys/ioctl.h>
#include <unistd.h>

namespace tintor::headsim
{

namespace
{

constexpr char Escape = 0x1B;

// Raw bytes, no echo, no translation; with a rate for a real serial line.
bool makeRaw(int fd, int baudRate)
{
    struct termios2 settings;
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (baudRate > 0) {
        settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
        settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
        settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(baudRate);
    }
    return ioctl(fd, TCSETS2, &settings) == 0;
}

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
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        head.serial = options_.serials[static_cast<size_t>(i)];
        head.number = options_.numbers[static_cast<size_t>(i)];
        head.position = options_.positions[static_cast<size_t>(i)];
    }
    repeatTimer_.setTimerType(Qt::PreciseTimer);
    connect(&repeatTimer_, &QTimer::timeout, this, &HeadEmulator::repeatTick);
}

HeadEmulator::~HeadEmulator()
{
    if (masterFd_ >= 0)
        ::close(masterFd_);
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
}

bool HeadEmulator::start(QString &path, QString &error)
{
    if (!options_.device.isEmpty()) {
        masterFd_ = ::open(
            QFile::encodeName(options_.device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (masterFd_ < 0 || !makeRaw(masterFd_, 250000)) {
            error = QStringLiteral("cannot open %1: %2")
                        .arg(options_.device, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        path = options_.device;
    } else {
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
        slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slaveFd_ < 0 || !makeRaw(slaveFd_, 0)) {
            error = QStringLiteral("cannot set up %1").arg(path);
            return false;
        }
    }
    notifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HeadEmulator::readHost);
    for (int i = 0; i < options_.heads; ++i)
        sendIdentification(heads_[static_cast<size_t>(i)]);
    scheduleRepeats();
    return true;
}

void HeadEmulator::trace(const QString &text)
{
    if (options_.trace) {
        QTextStream err(stderr);
        err << text << '\n';
        err.flush();
    }
}

void HeadEmulator::scheduleRepeats()
{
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
        const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
        if (n > 0) {
            const QByteArray bytes(buffer, static_cast<qsizetype>(n));
            trace(QStringLiteral("RX ") + hex(bytes));
            pending_.append(bytes);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The served device hung up (adapter unplugged): the line would stay readable forever.
            notifier_->setEnabled(false);
            QTextStream(stderr) << "tintor-headsim: " << options_.device << ": line lost\n";
            QCoreApplication::exit(1);
            return;
        }
        break;
    }
    parseCommands();
}

void HeadEmulator::parseCommands()
{
    // Commands are ESC, letter, fixed binary fields, CR LF; the host adds a zero byte after each.
    for (;;) {
        const qsizetype start = pending_.indexOf(Escape);
        if (start < 0) {
            pending_.clear();
            return;
        }
        pending_.remove(0, start);
        if (pending_.size() < 4)
            return;
        int length = 0;
        switch (pending_.at(1)) {
        case 'D':
        case 'P':
            length = 5;
            break;
        case 'E':
            length = pending_.at(3) == 7 ? 32 : 31;
            break;
        default:
            pending_.remove(0, 1);
            continue;
        }
        if (pending_.size() < length)
            return;
        const QByteArray command = pending_.left(length);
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
    const auto byte = [&command](int i) { return static_cast<uint8_t>(command.at(i)); };
    const auto word = [&byte](int i) { return byte(i) * 256 + byte(i + 1); };
    const int position = byte(2);
    const char letter = command.at(1);
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        if (head.position != position)
            continue;
        if (letter == 'D') {
            head.armed = false;
        } else if (letter == 'P') {
            sendIdentification(head);
        } else if (command.size() == 32) {
            if (word(6) == head.serial && word(10) <= 3) {
                head.position = word(10);
                trace(QStringLiteral("MOVE %1 %2").arg(head.serial).arg(head.position));
                break; // the moved head must not answer again under its new position
            }
        } else {
            head.armed = true;
            head.triggerIndex = byte(3);
            head.mask = 0;
            for (int w = 0; w < 4; ++w)
                head.mask = (head.mask << 16) | static_cast<uint64_t>(word(4 + 2 * w));
            head.relative = byte(12) == 1;
            head.seesArmedStrip = seesArmedStrip(head, word(13));
        }
    }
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

bool HeadEmulator::seesArmedStrip(const Head &head, int patchLength) const
{
    const size_t p = static_cast<size_t>(head.position);
    if (options_.seesPatches[p] == 0)
        return true;
    const int patches = std::popcount(head.mask);
    return patches == options_.seesPatches[p]
        && (options_.seesLength[p] == 0 || patchLength == options_.seesLength[p]);
}

void HeadEmulator::sendIdentification(const Head &head)
{
    if (options_.silent[static_cast<size_t>(head.position)])
        return;
    // Position in column 11, first number in columns 21 to 26, serial in columns 32 to 37.
    send(QStringLiteral("SYS: MKID:%1 NR:     %2 SER:%3 FW 1.07")
             .arg(head.position)
             .arg(head.number, 6)
             .arg(head.serial, 6)
             .toLatin1());
}

void HeadEmulator::repeatTick()
{
    const bool standing = options_.speed == 0 || options_.stopped;
    const int speed = standing ? 0 : options_.speed;
    for (int i = 0; i < options_.heads; ++i) {
        Head &head = heads_[static_cast<size_t>(i)];
        if (!head.armed || !head.seesArmedStrip || options_.silent[static_cast<size_t>(head.position)])
            continue;
        ++head.repeatCounter;
        int patch = 0;
        for (int bit = 0; bit < 64; ++bit) {
            if (!(head.mask & (uint64_t(1) << bit)))
                continue;
            const InkModel::Values values
                = ink_.measure((head.triggerIndex * 13 + bit) % 64, head.repeatCounter, head.relative);
            char frame[128];
            int n = std::snprintf(frame, sizeof frame, "T%d %8d %2d", head.position,
                head.repeatCounter % 100000000, patch % 100);
            for (int k = 0; k < 15; ++k) {
                const int value = k < InkModel::Channels ? values[static_cast<size_t>(k)]
                    : k == 14                            ? head.triggerIndex
                                                         : 0;
                n += std::snprintf(frame + n, sizeof frame - static_cast<size_t>(n), " %4d", value);
            }
            n += std::snprintf(
                frame + n, sizeof frame - static_cast<size_t>(n), " %5d %3d", ink_.reference(), speed);
            send(QByteArray(frame, n));
            ++patch;
        }
    }
}

void HeadEmulator::send(QByteArray line)
{
    line.append("\r\n");
    if (options_.garbledPerMille > 0) {
        std::uniform_int_distribution<int> perMille(0, 999);
        std::uniform_int_distribution<int> anyByte(0, 255);
        for (char &c : line)
            if (perMille(garble_) < options_.garbledPerMille)
                c = static_cast<char>(anyByte(garble_));
    }
    // A full line buffer (nobody reading) drops the line, as a real head's output would be lost.
    const ssize_t n = ::write(masterFd_, line.constData(), static_cast<size_t>(line.size()));
    (void)n;
}

void HeadEmulator::control(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words.at(0);
    const int a = words.value(1).toInt();
    const int b = words.value(2).toInt();
    if (verb == QLatin1String("speed") && a >= 0 && a <= 999) {
        options_.speed = a;
        scheduleRepeats();
    } else if (verb == QLatin1String("silent") && a >= 0 && a <= 3) {
        options_.silent[static_cast<size_t>(a)] = true;
    } else if (verb == QLatin1String("talk") && a >= 0 && a <= 3) {
        options_.silent[static_cast<size_t>(a)] = false;
    } else if (verb == QLatin1String("garble") && a >= 0 && a <= 1000) {
        options_.garbledPerMille = a;
    } else if (verb == QLatin1String("misplace") && a >= 0 && a < options_.heads && b >= 0 && b <= 3) {
        heads_[static_cast<size_t>(a)].position = b;
    } else if (verb == QLatin1String("stop-web")) {
        options_.stopped = true;
        scheduleRepeats();
    } else if (verb == QLatin1String("run-web")) {
        options_.stopped = false;
        scheduleRepeats();
    } else if (verb == QLatin1String("quit")) {
        QCoreApplication::quit();
        return;
    } else {
        trace(QStringLiteral("ERR unknown control \"%1\"").arg(line.trimmed()));
        return;
    }
    trace(QStringLiteral("OK ") + line.trimmed());
}

} // namespace tintor::headsim
