/*
 * Parses identification lines from the heads and matches each reported serial against the stored
 * assignment. A serial that matches its own position's entry confirms that position. A serial
 * assigned to another position produces a set-position command that moves the head there. A serial
 * assigned nowhere goes on the unknown list. Results go out through out(), and reset loads the
 * assignment and clears the confirmed, seen and unknown state.
 */
#include "HeadIdentification.h"

namespace tintor
{

void HeadIdentification::reset(const HeadAssignment &assignment)
{
    assignment_ = assignment;
    confirmed_.fill(false);
    seen_.clear();
    unknown_.clear();
}

QString HeadIdentification::reprogramLine(const QString &serial, int from, int to)
{
    return QStringLiteral("* re-program head:") + serial + QStringLiteral("  from Head position ")
        + QString::number(from) + QStringLiteral(" to new position:") + QString::number(to);
}

HeadIdentification::Outcome HeadIdentification::IdentifyHead(const QString &line)
{
    if (!line.startsWith(QLatin1String("SYS: MKID:")) || line.size() < 11)
        return Outcome::Ignored;
    // Character 10 is the position digit straight after "SYS: MKID:", and only 0 to 3 are
    // accepted; the numbers are read as six-character fields at 20 and 31.
    const QChar digit = line.at(10);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('3'))
        return Outcome::Ignored;
    const int p = digit.unicode() - '0';
    const QString first = line.mid(20, 6).trimmed();
    const QString serial = line.mid(31, 6).trimmed();
    if (serial.isEmpty())
        return Outcome::Ignored;

    // The head at p is reported present before its serial is checked against the assignment.
    out().headPresent(p);

    if (!seen_.contains(serial)) {
        seen_.append(serial);
        out().seenSerialsChanged(seen_);
    }

    if (serial == assignment_.serial[p].trimmed()) {
        confirmed_[p] = true;
        const qsizetype arrow = line.indexOf(QLatin1String(" --> "));
        // The line is passed on cut just before " --> " when that marker is present.
        out().positionConfirmed(p, arrow >= 0 ? line.left(arrow) : line);
        if (unknown_.removeAll(serial) > 0)
            out().unknownSerialsChanged(unknown_);
        return Outcome::Confirmed;
    }

    const int n = assignment_.positionOf(serial);
    if (n < 0) {
        if (!unknown_.contains(serial))
            unknown_.append(serial);
        // The unknown list is announced on every unknown line, even when the serial was already on
        // it.
        out().unknownSerialsChanged(unknown_);
        return Outcome::Unknown;
    }
    if (!out().positionMarkVisible(p))
        out().resetPositionMarks(p);
    // Both numbers are sent as integers; a field that is not numeric becomes 0 through
    // QString::toInt.
    out().sendSetPosition(p, first.toInt(), serial.toInt(), n);
    out().serviceLine(reprogramLine(serial, p, n));
    out().wait(150);
    return Outcome::Reprogrammed;
}

} // namespace tintor
