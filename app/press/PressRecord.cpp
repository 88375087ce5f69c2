#include "PressRecord.h"

#include <cstdio>

namespace tintor
{

QByteArray PressRecord(const PressValues &v)
{
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%-2d%1d%2d%3d%4d%16lld%8lld", v.ink, v.head, v.patch,
        v.density, v.difference, static_cast<long long>(v.sheet), static_cast<long long>(v.colour));
    return QByteArray(text, qBound(0, length, int(sizeof text) - 1));
}

QByteArray SerialPressLine(const PressValues &v)
{
    // The density is formatted from whole hundredths so that no locale or rounding of the C
    // library can change the two decimals.
    const int magnitude = v.density < 0 ? -v.density : v.density;
    char density[32];
    std::snprintf(
        density, sizeof density, "%s%d.%02d", v.density < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    char text[160];
    const int length = std::snprintf(text, sizeof text, "%2d %d %2d %s %4d %16lld %8lld", v.ink, v.head,
        v.patch, density, v.difference, static_cast<long long>(v.sheet), static_cast<long long>(v.colour));
    return QByteArray(text, qBound(0, length, int(sizeof text) - 1));
}

} // namespace tintor
