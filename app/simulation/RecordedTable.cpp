/*
 * Loads a recorded measurement table from an SQLite file into memory for a replay and formats a
 * record as a head's frame line. load refuses a missing file or one with a write-ahead log beside
 * it, opens a private read-only connection, picks the table, checks that every field in FieldNames
 * is a column, and reads all records in rowid order. Each value is checked against rangeOf for its
 * field, and the optional datetime column becomes milliseconds by stampMsecs, which must never go
 * backwards. On any failure rows_ stays empty; it receives the records only when the whole table
 * passed.
 */
#include "RecordedTable.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace tintor
{

namespace
{

// The order here is the order of Row::fields and of the SELECT: fields[i] holds the column
// FieldNames[i].
constexpr const char *FieldNames[RecordedTable::FieldCount]
    = { "MK", "BogenNr", "FeldNr", "CH0", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "CH9",
          "CH10", "CH11", "CH12", "CH13", "CH14", "Black", "Spot", "Ref", "speed" };

// What fits the field's columns in a head's frame (Black and Spot are not sent).
struct Range {
    qint64 low;
    qint64 high;
};
// The ranges mirror frameText's widths: BogenNr in %8 fits 0 to 99999999, FeldNr in %2 0 to 99,
// CH0 to CH14 in %4 -999 to 9999, Ref in %5, speed in %3; Black and Spot, which are not sent, only
// have to fit 16 bits.
constexpr Range rangeOf(int field)
{
    if (field == 1)
        return { 0, 99999999 };
    if (field == 2)
        return { 0, 99 };
    if (field >= 3 && field <= 17)
        return { -999, 9999 };
    if (field == 20)
        return { -9999, 99999 };
    if (field == 21)
        return { 0, 999 };
    return { -32768, 32767 };
}

// Identifier quoting: embedded quotes doubled, the whole name quoted.
QString quoted(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // Years start in March, so January and February count with the year before and the leap day
    // falls at a year's end.
    y -= m <= 2 ? 1 : 0;
    // Floor division by 400 also for negative years; an era of 400 years has 146097 days.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The offset shifts the count so that the epoch's own day yields 0.
    return era * 146097 + doe - 719468;
}

// "yyyy-MM-ddTHH:mm:ss.zzz" (the seconds' fraction optional) as ms on the table's own clock; -1
// for anything else. Only differences are used, so the local time is taken as it stands.
qint64 stampMsecs(const QVariant &value)
{
    if (value.isNull())
        return -1;
    const QByteArray text = value.toString().toLatin1();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
    // %*1[T ] accepts either T or a space between date and time, and %n records how far the parse
    // got; %n is not counted, so exactly 6 fields must match.
    if (std::sscanf(text.constData(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used)
        != 6)
        return -1;
    if (used < text.size() && text.at(used) == '.') {
        // Up to three fraction digits, padded on the right: ".5" gives 500 ms, ".123456" keeps
        // 123; a non-digit makes the stamp -1.
        const QByteArray fraction = text.mid(used + 1, 3).leftJustified(3, '0');
        bool ok = false;
        ms = fraction.toInt(&ok);
        if (!ok)
            return -1;
    }
    // Day 31 passes in any month and a seconds value of 60 is let through.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return -1;
    return ((daysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60000 + qint64(s) * 1000 + ms;
}

QString connectionName()
{
    // Each load gets its own connection name from an atomic counter.
    static std::atomic<int> counter { 0 };
    return QStringLiteral("tintor-recorded-%1").arg(++counter);
}

// Returns false so callers can return it directly; error may be null.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool RecordedTable::load(const QString &path, QString *error)
{
    // The path is kept and the old rows are dropped before any check, so a failed load leaves the
    // object empty under the new path.
    path_ = path;
    rows_.clear();
    const QFileInfo info(path);
    if (path.isEmpty())
        return failWith(error, QStringLiteral("No recorded table named"));
    if (!info.isFile())
        return failWith(error, QStringLiteral("%1: the table does not exist").arg(path));
    // A running job keeps its table in write-ahead mode; the log goes when the table is closed.
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return failWith(error,
            QStringLiteral("%1: the table is being written by a running job (or was not closed); "
                           "replay a closed copy")
                .arg(path));

    const QString connection = connectionName();
    QString reason;
    std::vector<Row> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
        // The lambda lets each failure set reason and return early while close and removeDatabase
        // below still run once.
        [&] {
            if (!db.open()) {
                reason = db.lastError().text();
                return;
            }
            // The table named after the file, or the only table of a copy made under another name.
            QStringList tables;
            QSqlQuery list(db);
            if (!list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                reason = QStringLiteral("not a measurement table (%1)").arg(list.lastError().text());
                return;
            }
            while (list.next())
                tables << list.value(0).toString();
            // completeBaseName drops only the last suffix: a.b.db is matched against a table a.b.
            const QString own = info.completeBaseName();
            QString table;
            // The match ignores case; if several tables match, the last listed one is taken.
            for (const QString &name : tables)
                if (name.compare(own, Qt::CaseInsensitive) == 0)
                    table = name;
            // A file with a single table under any name, such as a renamed copy, uses that table.
            if (table.isEmpty() && tables.size() == 1)
                table = tables.front();
            if (table.isEmpty()) {
                reason = QStringLiteral("not a measurement table (no table %1)").arg(own);
                return;
            }
            QStringList columns;
            QSqlQuery info(db);
            if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
                while (info.next())
                    columns << info.value(1).toString();
            QStringList select;
            for (const char *name : FieldNames) {
                const QString column = QLatin1String(name);
                if (!columns.contains(column, Qt::CaseInsensitive)) {
                    reason = QStringLiteral("not a measurement table (no field %1)").arg(column);
                    return;
                }
                select << quoted(column);
            }
            const bool timed = columns.contains(QStringLiteral("datetime"), Qt::CaseInsensitive);
            // Without a datetime column a NULL keeps the SELECT at FieldCount + 1 columns, so
            // index FieldCount is always the time and such rows get msecs -1.
            select << (timed ? QStringLiteral("\"datetime\"") : QStringLiteral("NULL"));
            QSqlQuery q(db);
            // Forward-only means the query does not have to keep passed rows for moving back.
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                            .arg(select.join(QLatin1String(", ")), quoted(table)))) {
                reason = q.lastError().text();
                return;
            }
            qint64 previous = -1;
            while (q.next()) {
                Row row;
                // The record number in messages counts from 1.
                const int number = static_cast<int>(rows.size()) + 1;
                // MK is kept as text and not range-checked; the loop starts at field 1.
                row.head = q.value(0).toString().toLatin1();
                for (int i = 1; i < FieldCount; ++i) {
                    const QVariant value = q.value(i);
                    bool ok = true;
                    // NULL counts as 0; text that is not a whole number fails toLongLong and is
                    // reported as out of range.
                    const qint64 v = value.isNull() ? 0 : value.toLongLong(&ok);
                    const Range range = rangeOf(i);
                    if (!ok || v < range.low || v > range.high) {
                        reason = QStringLiteral("record %1: %2 = %3 is out of range (%4 to %5)")
                                     .arg(number)
                                     .arg(QLatin1String(FieldNames[i]), value.toString())
                                     .arg(range.low)
                                     .arg(range.high);
                        return;
                    }
                    row.fields[static_cast<size_t>(i)] = v;
                }
                row.msecs = stampMsecs(q.value(FieldCount));
                // Untimed records are passed over by the order check, which compares with the last
                // timed record: times 1000, none, 900 fail at record 3.
                if (row.msecs >= 0 && previous >= 0 && row.msecs < previous) {
                    reason = QStringLiteral("record %1: recorded before the record ahead of it (records out "
                                            "of order)")
                                 .arg(number);
                    return;
                }
                if (row.msecs >= 0)
                    previous = row.msecs;
                rows.push_back(std::move(row));
            }
            // A step error ends next() early; it is reported in place of the empty-table reason.
            if (q.lastError().isValid())
                reason = q.lastError().text();
            else if (rows.empty())
                reason = QStringLiteral("the table holds no records");
        }();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!reason.isEmpty())
        return failWith(error, path + QStringLiteral(": ") + reason);
    rows_ = std::move(rows);
    return true;
}

QByteArray RecordedTable::frameText(const QByteArray &head, const Fields &fields)
{
    // Values that do not fit their columns widen the line; the protocol then takes it for a
    // service line, as it would a garbled frame.
    char text[512];
    // The head is cut to 64 characters so the fixed fields keep their room in the 512-byte buffer.
    const int headWidth = static_cast<int>(std::min<qsizetype>(head.size(), 64));
    int n = std::snprintf(text, sizeof text, "T%.*s", headWidth, head.constData());
    // snprintf returns the length it wrote, so n moves to the end of each field and the next one
    // is appended there.
    const auto add = [&text, &n](const char *format, qint64 value) {
        n += std::snprintf(
            text + n, sizeof text - static_cast<size_t>(n), format, static_cast<long long>(value));
    };
    // Indices follow FieldNames: 1 BogenNr, 2 FeldNr, 3 to 17 CH0 to CH14, 20 Ref, 21 speed; 18
    // and 19 are left out. " %2lld" turns 5 into three characters, two spaces then 5.
    add(" %8lld", fields[1]);
    add(" %2lld", fields[2]);
    for (int field = 3; field <= 17; ++field)
        add(" %4lld", fields[static_cast<size_t>(field)]);
    add(" %5lld", fields[20]);
    add(" %3lld", fields[21]);
    return QByteArray(text, n);
}

} // namespace tintor
