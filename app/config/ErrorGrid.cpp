/*
 * Keeps the MFError rows in memory in number order and writes every accepted change straight to
 * the table. store checks a row with check, then writes it with bound values and calls load again,
 * so the rows always match the table after a write. A refusal carries a language message number
 * and a detail text, and leaves both the table and the rows unchanged.
 */
#include "ErrorGrid.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace tintor
{

namespace
{

// Language messages of the refusals.
constexpr int EmptyTextMessage = 111;
constexpr int BadNumberMessage = 112;
constexpr int NumberTakenMessage = 113;
constexpr int TooLongMessage = 114;
// The table itself could not be written.
constexpr int WriteFailedMessage = 115;

} // namespace

bool ErrorGrid::load(QSqlDatabase db, QString *error)
{
    // The rows are cleared first, so a failed read leaves the grid empty rather than stale.
    rows_.clear();
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = QStringLiteral("no database");
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select Nr,Comment,Alarm from MFError order by Nr"));
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    while (query.next())
        rows_.append({ query.value(0).toInt(), query.value(1).toString(), query.value(2).toString() });
    return true;
}

int ErrorGrid::nextNumber() const
{
    const int candidate = rowCount() + 1;
    int highest = 0;
    bool taken = false;
    for (const Row &row : rows_) {
        highest = std::max(highest, row.nr);
        taken = taken || row.nr == candidate;
    }
    // Rows 1,2,4 give candidate 3+1=4, which is taken, so the result is highest 4+1=5. Rows 1,2
    // give candidate 3, which is free, so the result is 3.
    return taken ? highest + 1 : candidate;
}

ErrorGrid::Refusal ErrorGrid::check(
    int row, const QString &nrText, const QString &comment, const QString &alarm) const
{
    // The checks run in this order, and only the first rule broken is reported.
    if (comment.trimmed().isEmpty())
        return { EmptyTextMessage, {} };
    if (comment.size() > commentLength)
        return { TooLongMessage, QString::number(commentLength) };
    if (alarm.size() > alarmLength)
        return { TooLongMessage, QString::number(alarmLength) };
    bool ok = false;
    // The number is parsed as 64-bit, so text such as "3000000000" is refused by the range test
    // instead of wrapping.
    const qlonglong nr = nrText.trimmed().toLongLong(&ok);
    if (!ok || nr < 1 || nr > std::numeric_limits<qint32>::max())
        return { BadNumberMessage, nrText.trimmed() };
    for (int i = 0; i < rowCount(); ++i)
        if (i != row && rows_[i].nr == nr)
            return { NumberTakenMessage, QString::number(nr) };
    return {};
}

ErrorGrid::Refusal ErrorGrid::store(
    QSqlDatabase db, int row, const QString &nrText, const QString &comment, const QString &alarm)
{
    // An index past the last row is treated as a new row.
    if (row >= rowCount())
        row = -1;
    if (Refusal refusal = check(row, nrText, comment, alarm))
        return refusal;
    const int nr = nrText.trimmed().toInt();
    QSqlQuery query(db);
    if (row < 0) {
        query.prepare(QStringLiteral("insert into MFError (Nr,Comment,Alarm) values (?,?,?)"));
        query.addBindValue(nr);
        query.addBindValue(comment);
        query.addBindValue(alarm);
    } else {
        query.prepare(QStringLiteral("update MFError set Nr=?, Comment=?, Alarm=? where Nr=?"));
        query.addBindValue(nr);
        query.addBindValue(comment);
        query.addBindValue(alarm);
        // The match uses the row's old number, which lets an edit change the number itself.
        query.addBindValue(rows_[row].nr);
    }
    if (!query.exec())
        return { WriteFailedMessage, query.lastError().text() };
    // Reading the table again puts a new or renumbered row in its number order.
    load(db);
    return {};
}

bool ErrorGrid::remove(QSqlDatabase db, int nr)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from MFError where Nr=?"));
    query.addBindValue(nr);
    query.exec(); // errors ignored: the list is read again
    // The result is that of the reload, not of the delete.
    return load(db);
}

int ErrorGrid::level(const QString &alarm)
{
    if (alarm == QLatin1String("Alarm"))
        return 1;
    if (alarm == QLatin1String("Warning"))
        return 2;
    return 3;
}

} // namespace tintor
