/*
 * Turns the values of one evaluated patch into the two press formats. FitToPressRecord clamps each
 * value to the width of its field and records which fields changed. PressRecord prints the fitted
 * values as the fixed-width record, while SerialPressLine prints the values unfitted, separated by
 * blanks.
 */
#include "PressRecord.h"

#include <algorithm>
#include <cstdio>

namespace tintor
{

namespace
{

// The widest values a field of this many characters holds: all nines, or a minus sign and nines.
qint64 largestFitting(int width)
{
    qint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = value * 10 + 9;
    return value;
}

template <typename T> T fit(T value, PressField field, unsigned &clamped)
{
    const int width = PressFieldWidths[static_cast<size_t>(field)].width;
    const qint64 high = largestFitting(width);
    // A negative value gives one character to the sign: a difference (width 4) runs from -999 to
    // 9999, and a head (width 1) has the low bound 0, so a head of -3 is sent as 0.
    const qint64 low = -largestFitting(width - 1);
    const qint64 fitted = std::clamp<qint64>(value, low, high);
    if (fitted != value)
        clamped |= 1u << static_cast<int>(field);
    return static_cast<T>(fitted);
}

} // namespace

qint64 PressFieldValue(const PressValues &v, PressField field)
{
    switch (field) {
    case PressField::Ink:
        return v.ink;
    case PressField::Head:
        return v.head;
    case PressField::Patch:
        return v.patch;
    case PressField::Density:
        return v.density;
    case PressField::Difference:
        return v.difference;
    case PressField::Sheet:
        return v.sheet;
    case PressField::Colour:
        // Colour, and any value outside the enumeration, falls through to the colour.
        break;
    }
    return v.colour;
}

FittedPressValues FitToPressRecord(const PressValues &v)
{
    FittedPressValues result;
    PressValues &out = result.values;
    out.ink = fit(v.ink, PressField::Ink, result.clamped);
    out.head = fit(v.head, PressField::Head, result.clamped);
    out.patch = fit(v.patch, PressField::Patch, result.clamped);
    out.density = fit(v.density, PressField::Density, result.clamped);
    out.difference = fit(v.difference, PressField::Difference, result.clamped);
    out.sheet = fit(v.sheet, PressField::Sheet, result.clamped);
    out.colour = fit(v.colour, PressField::Colour, result.clamped);
    return result;
}

QByteArray PressRecord(const PressValues &values)
{
    const PressValues v = FitToPressRecord(values).values;
    char text[64];
    // After fitting, the widths add up to 2+1+2+3+4+16+8 = 36, PressRecordLength; the bound keeps
    // a negative or overlong snprintf result inside the buffer.
    const int length = std::snprintf(text, sizeof text, "%-2d%1d%2d%3d%4d%16lld%8lld", v.ink, v.head, v.patch,
        v.density, v.difference, static_cast<long long>(v.sheet), static_cast<long long>(v.colour));
    return QByteArray(text, qBound(0, length, int(sizeof text) - 1));
}

QByteArray SerialPressLine(const PressValues &v, char decimalSeparator)
{
    // The density is formatted from whole hundredths so that no locale or rounding of the C
    // library can change the two decimals.
    const long long magnitude = v.density < 0 ? -static_cast<long long>(v.density) : v.density;
    char density[32];
    std::snprintf(density, sizeof density, "%s%lld%c%02lld", v.density < 0 ? "-" : "", magnitude / 100,
        decimalSeparator, magnitude % 100);
    char text[160];
    const int length = std::snprintf(text, sizeof text, "%2d %d %2d %s %4d %16lld %8lld", v.ink, v.head,
        v.patch, density, v.difference, static_cast<long long>(v.sheet), static_cast<long long>(v.colour));
    return QByteArray(text, qBound(0, length, int(sizeof text) - 1));
}

} // namespace tintor
