/*
 * Converts a paper-length text between millimetres and inches, reading and writing numbers in the
 * locale shown on the screen. Text that cannot be read gives nothing.
 */
#include "LengthUnit.h"

#include <cmath>

namespace tintor
{

QString lengthUnitName(LengthUnit unit)
{
    return unit == LengthUnit::Inch ? QStringLiteral("inch") : QStringLiteral("mm");
}

std::optional<QString> convertPaperLength(
    const QString &text, LengthUnit from, LengthUnit to, const QLocale &shownLocale)
{
    QLocale locale = shownLocale;
    // Numbers written out carry no group separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    bool ok = false;
    const QString trimmed = text.trimmed();
    double length = locale.toDouble(trimmed, &ok);
    if (!ok)
        length = trimmed.toDouble(&ok); // a text typed with "." on a comma locale
    if (!ok || !std::isfinite(length))
        return std::nullopt;
    // With the same unit, the trimmed text is returned as typed, without reformatting.
    if (from == to)
        return trimmed;
    if (to == LengthUnit::Inch) {
        // Rounded to three decimals: 100 mm gives 3.937007, which becomes 3.937, and 254 mm gives
        // 10.000, which is shown as "10".
        const double inch = std::round(length * 10.0 / 254.0 * 1000.0) / 1000.0;
        QString shown = locale.toString(inch, 'f', 3);
        // "0.###": no trailing zeros, no separator without decimals.
        const QChar separator = locale.decimalPoint().at(0);
        if (shown.contains(separator)) {
            while (shown.endsWith(QLatin1Char('0')))
                shown.chop(1);
            if (shown.endsWith(separator))
                shown.chop(1);
        }
        return shown;
    }
    // Inches become whole millimetres: 1.5 gives 38.1, which is shown as "38".
    return locale.toString(std::round(length / 10.0 * 254.0), 'f', 0);
}

} // namespace tintor
