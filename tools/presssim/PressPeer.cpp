/*
 * Plays the press side of a line-based link on a pseudo-terminal. start opens the terminal and
 * watches its master end; when asked, it also starts a timer and greets with CONNECT. readHost
 * gathers bytes into lines, and handleLine sorts each line into a greeting, a test, a parsed
 * record or a bad line, then reports it as one line on standard output. control turns command
 * lines into outgoing link lines through sendLine and write, and sendValues feeds it generated
 * values on the timer. The record and bad-line counters feed summary.
 */
#include "PressPeer.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <unistd.h>

namespace tintor::presssim
{

namespace
{

void report(const QString &text)
{
    QTextStream out(stdout);
    out << text << '\n';
    out.flush();
}

bool wholeNumber(const QByteArray &text, long long &value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

} // namespace

std::optional<ReceivedRecord> ParseRecordLine(const QByteArray &line)
{
    // A record must end in CR LF. Its fields are then split on runs of whitespace and must number
    // exactly seven.
    QByteArray text = line;
    if (text.endsWith("\r\n"))
        text.chop(2);
    else
        return std::nullopt;
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (fields.size() != 7)
        return std::nullopt;
    long long numbers[7] {};
    // Every field except the density must be a whole number.
    for (int i = 0; i < 7; ++i) {
        if (i == 3)
            continue;
        if (!wholeNumber(fields[i], numbers[i]))
            return std::nullopt;
    }
    // The density: digits, one separator, exactly two digits.
    QByteArray density = fields[3];
    const bool negative = density.startsWith('-');
    if (negative)
        density.remove(0, 1);
    // Exactly two digits must follow the separator. "-1,45" becomes "1,45" with the separator at
    // index 1, giving -(1 x 100 + 45) = -145. "0.5" leaves no whole digits, and "12.345" has a
    // digit where the separator should be, so both are refused.
    const qsizetype separator = density.size() - 3;
    if (separator < 1 || (density[separator] != '.' && density[separator] != ','))
        return std::nullopt;
    long long whole = 0;
    long long hundredths = 0;
    const QByteArray wholePart = density.left(separator);
    const QByteArray fraction = density.mid(separator + 1);
    for (const QByteArray &part : { wholePart, fraction })
        for (const char c : part)
            if (c < '0' || c > '9')
                return std::nullopt;
    whole = wholePart.toLongLong();
    hundredths = fraction.toLongLong();
    ReceivedRecord record;
    record.ink = int(numbers[0]);
    record.head = int(numbers[1]);
    record.patch = int(numbers[2]);
    record.densityHundredths = int((whole * 100 + hundredths) * (negative ? -1 : 1));
    record.difference = int(numbers[4]);
    record.sheet = numbers[5];
    record.colour = numbers[6];
    return record;
}

PressPeer::PressPeer(const PressPeerOptions &options, QObject *parent)
    : QObject(parent)
    , options_(options)
{
    connect(&valuesTimer_, &QTimer::timeout, this, &PressPeer::sendValues);
}

PressPeer::~PressPeer()
{
    terminal_.close();
}

bool PressPeer::start(QString &path, QString &error)
{
    if (!terminal_.open(error))
        return false;
    path = terminal_.path;
    notifier_ = new QSocketNotifier(terminal_.master, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PressPeer::readHost);
    // The value timer runs only when an interval above zero was given.
    if (options_.valuesEvery > 0)
        valuesTimer_.start(options_.valuesEvery);
    if (options_.connect)
        sendLine("CONNECT");
    return true;
}

void PressPeer::readHost()
{
    char buffer[1024];
    const ssize_t n = ::read(terminal_.master, buffer, sizeof buffer);
    if (n <= 0) {
        // No program on the other end (EIO) until one opens it again.
        if (n < 0 && errno == EIO) {
            notifier_->setEnabled(false);
            QTimer::singleShot(100, this, [this] { notifier_->setEnabled(true); });
        }
        return;
    }
    received_.append(buffer, n);
    for (qsizetype end = received_.indexOf('\n'); end >= 0; end = received_.indexOf('\n')) {
        // Each line is passed on with its newline, which handleLine and ParseRecordLine compare
        // against.
        handleLine(received_.left(end + 1));
        received_.remove(0, end + 1);
    }
    // More than 4096 bytes without a newline are reported once and then discarded.
    if (received_.size() > 4096) {
        report(QStringLiteral("BAD %1 bytes without a line end").arg(received_.size()));
        received_.clear();
    }
}

void PressPeer::handleLine(const QByteArray &line)
{
    const QString text = QString::fromLatin1(line).trimmed();
    if (options_.trace)
        QTextStream(stderr) << "RX " << line.toHex(' ').toUpper() << '\n';
    if (line.startsWith("CONNECTED ")) {
        report(text);
        return;
    }
    // Only the exact bytes "Test" followed by CR LF count here; anything else falls through to the
    // record parser.
    if (line == "Test\r\n") {
        report(QStringLiteral("TEST"));
        return;
    }
    if (const std::optional<ReceivedRecord> r = ParseRecordLine(line)) {
        ++records_;
        report(QStringLiteral("RECORD %1 %2 %3 %4 %5 %6 %7")
                   .arg(r->ink)
                   .arg(r->head)
                   .arg(r->patch)
                   .arg(r->densityHundredths)
                   .arg(r->difference)
                   .arg(r->sheet)
                   .arg(r->colour));
        return;
    }
    ++bad_;
    report(QStringLiteral("BAD ") + text);
}

// One anilox value per side, one cylinder value per side and one viscosity value for the next
// unit in turn; the values drift a little from round to round.
void PressPeer::sendValues()
{
    // unit cycles from 1 to units, and step counts the completed cycles. With 3 units, rounds 0, 1
    // and 2 cover units 1 to 3 at step 0, and round 3 returns to unit 1 at step 1. ANI then runs
    // from 120 to 129, CYL from 200 to 206 and VIS from 450 to 454.
    const int unit = round_ % options_.units + 1;
    const int step = round_ / options_.units;
    for (int side = 1; side <= 2; ++side) {
        // Going through control gives these values the same range checks and formatting as typed
        // commands.
        control(QStringLiteral("value ANI %1 %2 %3").arg(unit).arg(side).arg(120 + step % 10));
        control(QStringLiteral("value CYL %1 %2 %3").arg(unit).arg(side).arg(200 + step % 7));
    }
    control(QStringLiteral("value VIS %1 1 %2").arg(unit).arg(450 + step % 5));
    ++round_;
}

void PressPeer::control(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString command = words.first();
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (command == QLatin1String("connect")) {
        sendLine("CONNECT");
    } else if (command == QLatin1String("value") && words.size() == 5) {
        bool ok[3] {};
        const int unit = words[2].toInt(&ok[0]);
        const int digit = words[3].toInt(&ok[1]);
        const int value = words[4].toInt(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2] || unit < 0 || unit > 99 || digit < 0 || digit > 9 || value < 0
            || value > 9999)
            return report(QStringLiteral("ERROR %1").arg(line));
        sendLine(QStringLiteral("%1 %2 %3 %4")
                     .arg(words[1].left(3).toUpper())
                     .arg(unit, 2, 10, QLatin1Char('0'))
                     .arg(digit)
                     .arg(value, 4, 10, QLatin1Char('0'))
                     .toLatin1());
    } else if (command == QLatin1String("raw")) {
        // Everything after the first space is sent as written, with no line end added. The
        // two-character escapes \r and \n are turned into a carriage return and a line feed.
        QByteArray bytes = line.section(QLatin1Char(' '), 1).toLatin1();
        bytes.replace("\\r", "\r").replace("\\n", "\n");
        write(bytes);
    } else {
        report(QStringLiteral("ERROR %1").arg(line));
    }
}

void PressPeer::sendLine(const QByteArray &line)
{
    write(line + "\r\n");
}

void PressPeer::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    // Retries a partial or blocked write up to 100 times, sleeping 1 ms after EAGAIN or EINTR. A
    // stalled reader therefore delays it by roughly 100 ms before the remaining bytes are dropped;
    // any other error drops them at once.
    for (int tries = 0; done < bytes.size() && tries < 100; ++tries) {
        const ssize_t n = ::write(terminal_.master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (errno != EAGAIN && errno != EINTR)
            return;
        else
            usleep(1000);
    }
}

QString PressPeer::summary() const
{
    return QStringLiteral("%1 records, %2 lines not understood").arg(records_).arg(bad_);
}

} // namespace tintor::presssim
