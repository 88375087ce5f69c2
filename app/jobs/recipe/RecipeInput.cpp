/*
 * Implements the recipe editor's typing rules: character filters for job and length fields, a
 * length check that yields tenths of a millimetre, conversion of a stored length text between
 * millimetres and inches, and the job grid's case-sensitive prefix filter. Inch texts use the
 * locale's decimal separator and reject group separators, while millimetre texts are plain
 * integers. GridFilter pairs an SQL condition with six placeholders and the values to bind to
 * them, in the same order.
 */
#include "RecipeInput.h"

#include <QStringList>
#include <cmath>

namespace tintor
{

namespace RecipeInput
{

bool JobCharacterAllowed(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
        return true;
    // Anything other than an ASCII letter or digit is accepted only when it is listed in
    // JobExtraCharacters.
    return JobExtraCharacters.contains(c);
}

QString FilterJobText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (JobCharacterAllowed(c))
            out += c;
    return out;
}

QString FilterLengthText(const QString &text, bool inchUnit, const QLocale &locale)
{
    const QString separator = locale.decimalPoint();
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
        else if (inchUnit && separator.size() == 1 && c == separator.at(0))
            out += c;
    }
    return out;
}

LengthCheck CheckLength(const QString &text, bool inchUnit, const QLocale &locale)
{
    LengthCheck check;
    if (text.isEmpty()) {
        check.valid = true;
        return check;
    }
    bool ok = false;
    if (!inchUnit) {
        const int mm = text.toInt(&ok);
        // The upper bound keeps mm * 10 within int: 214748364 × 10 = 2147483640, just under
        // 2147483647.
        if (ok && mm >= 0 && mm <= 214748364) {
            check.valid = true;
            check.tenthMm = mm * 10;
            return check;
        }
        check.loggedMessage = 229;
    } else {
        QLocale strict = locale;
        strict.setNumberOptions(QLocale::RejectGroupSeparator);
        const double inches = strict.toDouble(text, &ok);
        // The bound keeps the result within int: 8e6 inches × 254 = 2.032e9 tenths. For example,
        // "0.5" gives lround(127.0) = 127.
        if (ok && inches >= 0.0 && inches < 8e6) {
            check.valid = true;
            check.tenthMm = int(std::lround(inches * 254.0));
            return check;
        }
        check.loggedMessage = 230;
    }
    check.shownMessage = 110;
    return check;
}

int GuessLengthUnit(const QString &text)
{
    return text.contains(QLatin1Char(',')) ? 1 : 0;
}

QString ConvertLengthText(const QString &text, int from, int to, const QLocale &locale)
{
    if (from == to || text.isEmpty())
        return text;
    bool ok = false;
    if (to == 1) {
        const int mm = text.toInt(&ok);
        if (!ok)
            return QString();
        QString out = locale.toString(mm / 25.4, 'f', 3);
        const QString point = locale.decimalPoint();
        // For example, 254 mm gives "10.000", which is trimmed to "10", and 100 mm gives "3.937".
        // Zeros are trimmed only after a decimal point, so "100" cannot turn into "1".
        if (out.contains(point)) {
            while (out.endsWith(QLatin1Char('0')))
                out.chop(1);
            if (out.endsWith(point))
                out.chop(point.size());
        }
        // The locale may insert group separators, for example 25400 mm as "1,000". Removing them
        // keeps the text acceptable to the strict parse that rejects group separators.
        out.remove(locale.groupSeparator());
        return out;
    }
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    const double inches = strict.toDouble(text, &ok);
    if (!ok)
        return QString();
    // For example, "1.5" inches gives lround(38.1) = 38.
    return QString::number(std::lround(inches * 25.4));
}

GridFilter MakeGridFilter(const QString &text)
{
    GridFilter f;
    if (text.isEmpty())
        return f;
    f.active = true;
    f.exact = text + QLatin1Char('*');
    f.upper = text.toUpper() + QLatin1Char('*');
    f.lower = text.toLower() + QLatin1Char('*');
    return f;
}

QString GridFilter::sqlCondition() const
{
    if (!active)
        return QString();
    // Case-exact prefix comparisons: the typed text never becomes part of the statement.
    return QStringLiteral("(substr(Job, 1, length(?)) = ? OR substr(Job, 1, length(?)) = ? "
                          "OR substr(Job, 1, length(?)) = ?)");
}

QStringList GridFilter::boundValues() const
{
    QStringList values;
    if (!active)
        return values;
    for (const QString &pattern : { exact, upper, lower }) {
        // chopped(1) drops the trailing '*'. Each prefix is bound twice, once for length(?) and
        // once for the comparison, giving exact, exact, upper, upper, lower, lower.
        const QString prefix = pattern.chopped(1);
        values << prefix << prefix;
    }
    return values;
}

} // namespace RecipeInput

} // namespace tintor
