/*
 * Turns densities into reference hundredths and checks stored hundredths against the 0 to 299
 * range, writing a reason only when a reason string is given.
 */
#include "ReferenceDensity.h"

#include <cmath>

namespace tintor
{

namespace
{

QString outside(const QString &value)
{
    return QStringLiteral("the reference %1 lies outside 0.00 to 2.99").arg(value);
}

} // namespace

std::optional<int32_t> ReferenceHundredths(double density, QString *reason)
{
    if (!std::isfinite(density)) {
        if (reason)
            *reason = QStringLiteral("the reference %1 is not a density").arg(density);
        return std::nullopt;
    }
    // Compared before rounding, so that no value is too large to round.
    const double hundredths = std::round(density * 100.0);
    // The value is rounded first, so 2.994 gives 299 and passes, while 2.996 gives 300 and is
    // refused.
    if (hundredths < 0.0 || hundredths > MaxReferenceHundredths) {
        if (reason)
            *reason = outside(QString::number(density, 'g', 6));
        return std::nullopt;
    }
    return static_cast<int32_t>(hundredths);
}

bool ReferenceInRange(std::int64_t hundredths, QString *reason)
{
    if (hundredths >= 0 && hundredths <= MaxReferenceHundredths)
        return true;
    if (reason)
        *reason = outside(QString::number(hundredths / 100.0, 'f', 2));
    return false;
}

} // namespace tintor
