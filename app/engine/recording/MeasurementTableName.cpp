/*
 * Builds a table file name from a job code: an any-case ".DB" ending is dropped, other characters
 * are made ASCII alphanumeric, and ".DB" is appended.
 */
#include "MeasurementTableName.h"

namespace tintor
{

QString CleanMeasurementTableName(const QString &name)
{
    QString base = name;
    if (base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        base.chop(3);
    // "Job 7/a.db" gives "Job_7_a.DB"; non-ASCII letters also become '_'.
    for (QChar &c : base) {
        const char16_t u = c.unicode();
        const bool keep = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!keep)
            c = QLatin1Char('_');
    }
    return base + QStringLiteral(".DB");
}

} // namespace tintor
