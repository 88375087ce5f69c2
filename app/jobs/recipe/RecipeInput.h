#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace tintor
{

// Typing rules of the recipe editor's job fields.
namespace RecipeInput
{

// Characters a job name or memo may hold besides A-Z, a-z and digits.
inline const QString JobExtraCharacters = QStringLiteral("+-_&áàäèéêìîòóöùúüÄÔýÿ");

bool JobCharacterAllowed(QChar c);
// The text with every character outside the job-name set dropped (typed and pasted alike).
QString FilterJobText(const QString &text);
// Length field: digits, and in inch mode the locale's decimal separator.
QString FilterLengthText(const QString &text, bool inchUnit, const QLocale &locale);

struct LengthCheck {
    bool valid = false;
    int tenthMm = 0; // the length in tenths of a millimetre
    int loggedMessage = 0; // 229 (mm) or 230 (inch) when invalid
    int shownMessage = 0; // 110 when invalid
};
// Leaving the length: an integer in millimetre mode, a decimal number in inch mode (locale separator).
// Empty text is valid here with length 0; New and the scan refuse it separately.
LengthCheck CheckLength(const QString &text, bool inchUnit, const QLocale &locale);

// The stored length text converted between units (stored under unit `from`, shown in unit `to`):
// to inch, whole millimetres / 25.4 as "0.###"; to millimetres, inches x 25.4 as "0".
QString ConvertLengthText(const QString &text, int from, int to, const QLocale &locale);
// Unit of a stored length text when "eLengthUnit" is missing: 1 when it holds a comma.
int GuessLengthUnit(const QString &text);

// The job grid's prefix filter in the three letter cases, as values to bind: empty text = no filter.
struct GridFilter {
    bool active = false;
    QString exact, upper, lower; // "prefix*" patterns
    QString sqlCondition() const; // three case-exact prefix comparisons on Job, six placeholders
    QStringList boundValues() const; // the values for the placeholders, in order
};
GridFilter MakeGridFilter(const QString &text);

} // namespace RecipeInput

} // namespace tintor
