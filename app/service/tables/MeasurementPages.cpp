/*
 * Reads one page of a measurement table from an SQLite file for display and phrases a one-line
 * summary of it. Read opens a read-only connection under a fresh name and hands it to readFrom,
 * then closes and removes that connection, so every call starts from the file afresh and no
 * connection outlives the call. readFrom finds the file's single user table, counts its records,
 * clamps the wanted page and fetches that page newest first by rowid. Every failure comes back as
 * a Page with ok false and problem set, which Summary returns unchanged.
 */
#include "MeasurementPages.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace tintor
{

namespace
{

// Doubles each embedded quote and wraps the whole name in quotes, so a table name with spaces or
// quotes can be spliced into SQL: a"b becomes "a""b".
QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// NULL cells become an empty QString, so they show blank in the grid.
QString cellText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The error Page keeps ok false and all counts at zero, so Summary returns only the problem text.
MeasurementPages::Page fault(const QString &problem)
{
    MeasurementPages::Page page;
    page.problem = problem;
    return page;
}

MeasurementPages::Page readFrom(QSqlDatabase &db, const QString &path, int wanted)
{
    // Lock and busy errors are told apart from other failures by their message text, since a flush
    // may hold the file past the busy timeout; every other error carries the driver's own text.
    const auto failed = [&](const QSqlQuery &q) {
        const QString error = q.lastError().text();
        if (error.contains(QLatin1String("locked"), Qt::CaseInsensitive)
            || error.contains(QLatin1String("busy"), Qt::CaseInsensitive))
            return fault(
                QStringLiteral("The measurement table %1 is being written; refresh in a moment.").arg(path));
        return fault(QStringLiteral("The measurement table %1 cannot be read: %2").arg(path, error));
    };
    // The file holds the one table the recorder made; its name is taken from the file itself.
    QSqlQuery tables(db);
    // Internal sqlite_ tables are left out; the underscore is escaped because a bare _ matches any
    // single character in LIKE.
    if (!tables.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        return failed(tables);
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // No table and several tables are both refused, with the count in the message.
    if (names.size() != 1)
        return fault(QStringLiteral("%1 is not a measurement table (%2 tables in the file).")
                         .arg(path)
                         .arg(names.size()));
    const QString table = quotedIdentifier(names.first());

    MeasurementPages::Page page;
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT count(*) FROM ") + table) || !count.next())
        return failed(count);
    page.total = count.value(0).toLongLong();
    // Ceiling division, with at least one page: 1234 records give (1234 + 499) / 500 = 3 pages,
    // and 0 records give 1 page, so the clamp below always has a valid range.
    page.pages = int(
        std::max<qint64>(1, (page.total + MeasurementPages::PageRows - 1) / MeasurementPages::PageRows));
    // An out-of-range request is pulled to the nearest page: asking for page 7 of 3 shows page 2
    // (the oldest), a negative request shows page 0.
    page.page = std::clamp(wanted, 0, page.pages - 1);

    QSqlQuery rows(db);
    // Highest rowid first gives newest first; page 1 binds OFFSET 500 and so skips the 500 newest
    // records.
    rows.prepare(
        QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid DESC LIMIT ? OFFSET ?"));
    rows.addBindValue(MeasurementPages::PageRows);
    rows.addBindValue(qint64(page.page) * MeasurementPages::PageRows);
    if (!rows.exec())
        return failed(rows);
    // Column names come from the result record, so the headers are filled even when the page has
    // no rows.
    const QSqlRecord record = rows.record();
    for (int c = 0; c < record.count(); ++c)
        page.columns << record.fieldName(c);
    while (rows.next()) {
        QStringList row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row << cellText(rows.value(c));
        page.rows.push_back(std::move(row));
    }
    page.ok = true;
    return page;
}

} // namespace

MeasurementPages::Page MeasurementPages::Read(const QString &path, int page)
{
    if (path.isEmpty())
        return fault(QStringLiteral("No measurement table yet: one is made when a job runs."));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fault(QStringLiteral("The measurement table %1 does not exist.").arg(path));
    // One counter shared by all calls gives each connection a distinct name, so concurrent reads
    // do not collide on one Qt connection name.
    static QAtomicInteger<int> connections;
    const QString name = QStringLiteral("tintor-measurement-pages-%1").arg(connections.fetchAndAddRelaxed(1));
    Page result;
    {
        // The handle lives only in this block, so no QSqlDatabase object refers to the connection
        // when removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Never changes the file; waits briefly for a flush that holds it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
        if (!db.open())
            result = fault(QStringLiteral("The measurement table %1 cannot be opened: %2")
                               .arg(path, db.lastError().text()));
        else
            result = readFrom(db, path, page);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QString MeasurementPages::Summary(const Page &page)
{
    if (!page.ok)
        return page.problem;
    if (page.total == 0)
        return QStringLiteral("The measurement table has no records.");
    const qint64 first = qint64(page.page) * PageRows + 1;
    const qint64 last = first + qint64(page.rows.size()) - 1;
    return QStringLiteral("Records %1 to %2 of %3 (newest first)").arg(first).arg(last).arg(page.total);
}

} // namespace tintor
