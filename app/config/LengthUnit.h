#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace tintor
{

// The recipe's paper length follows the length unit of the configuration: to inch it becomes
// length x 10 / 254 with up to three decimals ("0.###"), to mm length / 10 x 254 without
// decimals. The text is read and written with the locale's decimal separator.
enum class LengthUnit { Mm = 0, Inch = 1 };

// Converted text, or nothing when the text is not a number.
std::optional<QString> convertPaperLength(
    const QString &text, LengthUnit from, LengthUnit to, const QLocale &locale = QLocale());

QString lengthUnitName(LengthUnit unit); // "mm" or "inch"

} // namespace tintor
