#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>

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
    bool operator==(const PressValues &) const = default;
};

// Length of every record; the receiver rejects any other length.
inline constexpr int PressRecordLength = 36;

// The seven fields of the record, in their order on the line.
enum class PressField { Ink, Head, Patch, Density, Difference, Sheet, Colour };
inline constexpr int PressFieldCount = 7;

struct PressFieldWidth {
    const char *name;
    int width; // characters
};
inline constexpr std::array<PressFieldWidth, PressFieldCount> PressFieldWidths { {
    { "ink", 2 },
    { "head", 1 },
    { "patch", 2 },
    { "density", 3 },
    { "difference", 4 },
    { "sheet", 16 },
    { "colour", 8 },
} };

// The value of one field.
qint64 PressFieldValue(const PressValues &values, PressField field);

// The values brought into their fields: a value with more characters than its field becomes the
// widest value of the same sign that fits (a difference of -1236 becomes -999, one of 12345
// becomes 9999). `clamped` tells which fields were changed (bit 1 << PressField).
struct FittedPressValues {
    PressValues values;
    unsigned clamped = 0;
    bool wasClamped(PressField field) const { return clamped & (1u << static_cast<int>(field)); }
};
FittedPressValues FitToPressRecord(const PressValues &values);

// The fixed-width result record "%-2d%1d%2d%3d%4d%16d%8d" of the values fitted to their
// fields, so always PressRecordLength characters.
QByteArray PressRecord(const PressValues &values);

// The serial line of the same values, "%2d %d %2d %1.2f %4d %16d %8d", with the density as a
// number with two decimals and the locale's decimal separator. Its fields are separated by
// blanks, so a wider value keeps all its digits.
QByteArray SerialPressLine(const PressValues &values, char decimalSeparator = '.');

} // namespace tintor
