#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tintor
{

// The values of one evaluated patch as the press control receives them.
struct PressValues {
    int ink = 0; // ink number of the patch in the job, 0 = no ink of the job
    int head = 0; // 1 to 4
    int patch = 0; // 1 to 64
    int density = 0; // hundredths, 0 to 299
    int difference = 0; // density minus reference, hundredths
    qint64 sheet = 0; // the head's repeat counter
    qint64 colour = 0; // display colour, red in the low byte
};

// Length of a record whose values all fit their fields; the receiver rejects any other length.
inline constexpr int PressRecordLength = 36;

// The fixed-width result record "%-2d%1d%2d%3d%4d%16d%8d". The widths are minimum widths: a
// value with more digits than its field makes the record longer.
QByteArray PressRecord(const PressValues &values);

// The serial line of the same values, "%2d %d %2d %1.2f %4d %16d %8d", with the density as a
// number with two decimals and a '.' as decimal separator.
QByteArray SerialPressLine(const PressValues &values);

} // namespace tintor
