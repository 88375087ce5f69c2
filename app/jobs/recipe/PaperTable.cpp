/*
 * Reads and seeds the Paper table through the held database connection. ensureDefault calls rows()
 * both to decide whether to insert and to judge the result.
 */
#include "PaperTable.h"

#include <QSqlQuery>
#include <QVariant>

namespace tintor
{

std::vector<PaperTable::Row> PaperTable::rows() const
{
    std::vector<Row> result;
    QSqlQuery q(db_);
    // A failed query gives an empty list, which ensureDefault answers with an insert.
    if (!q.exec(QStringLiteral("select Paper, Alarm, Prealarm, AvCount from Paper")))
        return result;
    while (q.next()) {
        Row r;
        r.name = q.value(0).toString();
        // Names that are blank or only spaces are skipped, so they neither show nor count as a
        // row.
        if (r.name.trimmed().isEmpty())
            continue;
        r.warning = q.value(1).toInt();
        r.alarm = q.value(2).toInt();
        r.average = q.value(3).toInt();
        result.push_back(r);
    }
    return result;
}

bool PaperTable::ensureDefault()
{
    if (!rows().empty())
        return true;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("insert into Paper (Paper, Alarm, Prealarm, AvCount) values (?, ?, ?, ?)"));
    q.addBindValue(QStringLiteral("Default"));
    q.addBindValue(DefaultWarning);
    q.addBindValue(DefaultAlarm);
    q.addBindValue(DefaultAverage);
    // The return value comes from reading the table again, not from this exec.
    q.exec();
    return !rows().empty();
}

} // namespace tintor
