/*
 * Reads and writes the trigger and strip tables of the data database through its QSqlDatabase
 * connection. LoadStripTables fills the engine's StripTables from both tables, triggers first. The
 * grid methods read rows into the grid models' value types, or replace whole tables inside a
 * transaction. Cell text is parsed leniently through truth and integerOrZero, and every failure is
 * sent out with failureReported as message 227 for triggers or 228 for strips.
 */
#include "TriggerStripStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace tintor
{

namespace
{

// Booleans written by this program are 1/0; tables brought over from elsewhere may hold "TRUE".
bool truth(const QVariant &v)
{
    // Any other text, including an empty or NULL value, counts as false.
    const QString text = v.toString().trimmed();
    return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

int integerOrZero(const QVariant &v)
{
    bool ok = false;
    // Goes through text so that a blank, NULL or non-numeric cell gives 0 instead of failing.
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

TriggerStripStore::TriggerStripStore(QSqlDatabase db, QObject *parent)
    : QObject(parent)
    , db_(std::move(db))
{
}

void TriggerStripStore::failed(int message, const QString &detail)
{
    emit failureReported(message, detail);
}

bool TriggerStripStore::LoadStripTables(StripTables &tables)
{
    // Cleared first: a failure part way leaves the tables holding only the rows read before it.
    tables.clear();
    QSqlQuery triggers(db_);
    if (!triggers.exec(QStringLiteral("select * from trigdef"))) {
        failed(TriggersFailedMessage, triggers.lastError().text());
        return false;
    }
    while (triggers.next()) {
        // Columns are read by position, so at least ten are needed: number, patch count, five
        // distances, patch length, delay and enabled.
        if (triggers.record().count() < 10) {
            failed(TriggersFailedMessage,
                QStringLiteral("trigger table has %1 fields").arg(triggers.record().count()));
            return false;
        }
        TriggerDef t;
        t.triggerNo = static_cast<int16_t>(integerOrZero(triggers.value(0)));
        t.patchCount = integerOrZero(triggers.value(1));
        for (int d = 0; d < TriggersPerStrip; ++d)
            t.distance[d] = integerOrZero(triggers.value(2 + d));
        t.patchLength = integerOrZero(triggers.value(7));
        t.delay = integerOrZero(triggers.value(8));
        t.enabled = truth(triggers.value(9));
        // When the trigger table is full, the remaining rows are left out without any failure.
        if (!tables.addTrigger(t))
            break;
    }
    QSqlQuery strips(db_);
    if (!strips.exec(QStringLiteral("select * from strip"))) {
        failed(StripsFailedMessage, strips.lastError().text());
        return false;
    }
    // Reading stops at 100 strips, even when the table has more rows or more capacity is left.
    while (strips.next() && tables.stripCount() < MaxStrips) {
        if (strips.record().count() < 8) {
            failed(StripsFailedMessage,
                QStringLiteral("strip table has %1 fields").arg(strips.record().count()));
            return false;
        }
        TStrip s;
        s.stripNo = static_cast<int16_t>(integerOrZero(strips.value(0)));
        s.stripName = strips.value(1).toString();
        for (int t = 0; t < TriggersPerStrip; ++t)
            s.triggerNo[t] = integerOrZero(strips.value(2 + t));
        s.enabled = truth(strips.value(7));
        // The result is ignored here, so a full strip table also drops rows silently.
        tables.addStrip(s);
    }
    return true;
}

std::optional<std::vector<TriggerGridModel::Values>> TriggerStripStore::triggerRecords() const
{
    QSqlQuery q(db_);
    // Columns are named and in the order of TriggerGridModel::Values, so column c goes to value c;
    // a failed query gives nothing, while an empty table gives an empty list.
    if (!q.exec(
            QStringLiteral("select TriggerNo, PatchCount, Trigger1, Trigger2, Trigger3, Trigger4, Trigger5,"
                           " PatchLength, Delay from Trigdef")))
        return std::nullopt;
    std::vector<TriggerGridModel::Values> out;
    while (q.next()) {
        TriggerGridModel::Values v {};
        for (int c = 0; c < TriggerGridModel::Columns; ++c)
            v[c] = integerOrZero(q.value(c));
        out.push_back(v);
    }
    return out;
}

bool TriggerStripStore::replaceTriggerRecords(const std::vector<TriggerGridModel::Values> &records)
{
    // One transaction: a record that cannot be stored leaves the table as it was.
    if (!db_.transaction()) {
        failed(TriggersFailedMessage, db_.lastError().text());
        return false;
    }
    QSqlQuery q(db_);
    bool ok = q.exec(QStringLiteral("delete from Trigdef"));
    if (ok)
        ok = q.prepare(
            QStringLiteral("insert into Trigdef (TriggerNo, PatchCount, Trigger1, Trigger2, Trigger3,"
                           " Trigger4, Trigger5, PatchLength, Delay, Enabled)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        for (int c = 0; c < TriggerGridModel::Columns; ++c)
            q.bindValue(c, records[i][c]);
        // Enabled is not in the grid values, so every stored record is written as enabled.
        q.bindValue(9, true);
        ok = q.exec();
    }
    // A failed delete, prepare or insert stops the loop; the error text is taken before finish and
    // rollback can replace it.
    if (!ok) {
        const QString error = q.lastError().text();
        q.finish();
        db_.rollback();
        failed(TriggersFailedMessage, error);
        return false;
    }
    q.finish();
    // A failed commit is reported first and then rolled back, so nothing of the replacement stays.
    if (!db_.commit()) {
        failed(TriggersFailedMessage, db_.lastError().text());
        db_.rollback();
        return false;
    }
    return true;
}

bool TriggerStripStore::deleteTriggerAt(int position)
{
    QSqlQuery q(db_);
    // position is 0-based in rowid order; past the last row the subquery yields NULL, nothing is
    // deleted and the call still returns true.
    q.prepare(QStringLiteral(
        "delete from Trigdef where rowid = (select rowid from Trigdef order by rowid limit 1 offset ?)"));
    q.addBindValue(position);
    if (!q.exec()) {
        failed(TriggersFailedMessage, q.lastError().text());
        return false;
    }
    return true;
}

std::vector<int> TriggerStripStore::enabledTriggerNumbers() const
{
    std::vector<int> out;
    QSqlQuery q(db_);
    // A failed query is not reported and simply yields an empty list.
    if (!q.exec(QStringLiteral("select TriggerNo, Enabled from Trigdef order by TriggerNo")))
        return out;
    while (q.next())
        if (truth(q.value(1)))
            out.push_back(q.value(0).toInt());
    return out;
}

std::optional<std::vector<StripGridModel::Row>> TriggerStripStore::stripRows() const
{
    QSqlQuery q(db_);
    // Columns follow the order of StripGridModel::Row; a failed query gives nothing.
    if (!q.exec(QStringLiteral(
            "select StripNo, StripName, TriggerNo1, TriggerNo2, TriggerNo3, TriggerNo4, TriggerNo5,"
            " Enabled from Strip")))
        return std::nullopt;
    std::vector<StripGridModel::Row> out;
    while (q.next()) {
        StripGridModel::Row r;
        r.stripNo = integerOrZero(q.value(0));
        r.stripName = q.value(1).toString();
        for (int t = 0; t < StripGridModel::Triggers; ++t)
            r.trigger[t] = integerOrZero(q.value(2 + t));
        r.enabled = truth(q.value(7));
        out.push_back(r);
    }
    return out;
}

bool TriggerStripStore::replaceStripRows(const std::vector<StripGridModel::Row> &rows)
{
    // Same pattern as replaceTriggerRecords: delete and insert in one transaction, and roll back
    // on any failure.
    if (!db_.transaction()) {
        failed(StripsFailedMessage, db_.lastError().text());
        return false;
    }
    QSqlQuery q(db_);
    bool ok = q.exec(QStringLiteral("delete from Strip"));
    if (ok)
        ok = q.prepare(
            QStringLiteral("insert into Strip (StripNo, StripName, TriggerNo1, TriggerNo2, TriggerNo3,"
                           " TriggerNo4, TriggerNo5, Enabled) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (std::size_t i = 0; ok && i < rows.size(); ++i) {
        const StripGridModel::Row &r = rows[i];
        q.bindValue(0, r.stripNo);
        q.bindValue(1, r.stripName);
        for (int t = 0; t < StripGridModel::Triggers; ++t)
            q.bindValue(
                2 + t, r.trigger[t] == StripGridModel::NoTrigger ? QVariant() : QVariant(r.trigger[t]));
        q.bindValue(7, r.enabled);
        ok = q.exec();
    }
    if (!ok) {
        const QString error = q.lastError().text();
        q.finish();
        db_.rollback();
        failed(StripsFailedMessage, error);
        return false;
    }
    q.finish();
    if (!db_.commit()) {
        failed(StripsFailedMessage, db_.lastError().text());
        db_.rollback();
        return false;
    }
    return true;
}

} // namespace tintor
