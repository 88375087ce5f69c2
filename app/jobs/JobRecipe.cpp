/*
 * Holds the out-of-line parts of the in-memory job: adding a spectral point together with its
 * reflectance, resetting every head's fields before a load, and two text helpers for a new job
 * code and the paper length as shown.
 */
#include "JobRecipe.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tintor
{

void JobRecipe::SpectralReference::addPoint(int nm, double value)
{
    // Points past the array size are dropped without notice, so pointCount never exceeds
    // SpectralPoints.
    if (pointCount >= SpectralPoints)
        return;
    wavelength[pointCount] = nm;
    density[pointCount] = value;
    reflectance[pointCount] = std::pow(10.0, -value);
    ++pointCount;
}

void JobRecipe::clearHeads(int defaultPrealarm, int defaultAlarm)
{
    for (Head &h : heads) {
        for (Field &f : h.fields) {
            f.colour = -1;
            f.reference = 0;
            f.filter = 0;
            f.comment.clear();
            f.prealarm = static_cast<uint8_t>(defaultPrealarm);
            f.alarm = static_cast<uint8_t>(defaultAlarm);
            f.spectrum.clear();
        }
    }
}

QString NewJobCode()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_HHmmss"));
}

QString PaperLengthText(int32_t tenthMm, bool inchUnit, const QLocale &shownIn)
{
    // Integer division truncates, so 2975 tenths shows as 297.
    if (!inchUnit)
        return QString::number(tenthMm / 10);
    const double inches = tenthMm / 254.0;
    QLocale locale = shownIn;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(inches, 'f', 3);
    const QString point = locale.decimalPoint();
    // "0.###": drop trailing zeros and a bare separator
    if (text.contains(point)) {
        // Trailing zeros are trimmed only after a separator, so 2540 tenths gives 10.000, then 10.
        // and then 10, while a whole number such as 100 keeps its zeros.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

} // namespace tintor
