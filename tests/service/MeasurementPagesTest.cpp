// The "Database" page's reading of a measurement table: newest records first in pages, files that
// are not measurement tables, and a table that a flush is writing.
#include "MeasurementPages.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// A file with the given tables; the first one gets `records` rows numbered 1, 2, ...
class TableFile
{
public:
    // Each instance registers its own named QSqlDatabase connection, so several files can be open
    // in one test without their names clashing. Every table gets the same three integer columns,
    // and only the first listed table receives rows.
    TableFile(const QString &path, const QStringList &tables, int records)
        : name_(QStringLiteral("pages-test-%1").arg(++count_))
    {
        // The counter in the initializer makes the names pages-test-1, pages-test-2 and so on,
        // across all tests in the run.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // Doubling every double quote keeps a name such as the injection-like one in
        // WhatCannotBeShownIsSaid a single identifier inside the "..." delimiters. The lambda
        // takes the name by value, so the caller's string is left unchanged.
        const auto quoted = [](QString t) { return t.replace(QLatin1Char('"'), QStringLiteral("\"\"")); };
        for (const QString &t : tables)
            EXPECT_TRUE(q.exec(
                QStringLiteral("CREATE TABLE \"%1\" (MK INTEGER, BogenNr INTEGER, FeldNr INTEGER)").arg(quoted(t))))
                << q.lastError().text().toStdString();
        // A single transaction around the insert loop commits all rows at once, instead of once
        // per row for 1234 rows.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(quoted(tables.value(0))));
        for (int i = 1; i <= records; ++i) {
            // MK cycles 0 to 3 and FeldNr 0 to 63. BogenNr is the running number, which is what
            // the tests use to tell newest from oldest.
            q.addBindValue(i % 4);
            q.addBindValue(i);
            q.addBindValue(i % 64);
            EXPECT_TRUE(q.exec());
        }
        db.commit();
    }
    // Any QSqlDatabase copy taken through db() has to be destroyed before this runs. The tests
    // ensure that by declaring such handles after the TableFile.
    ~TableFile()
    {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_); }

private:
    static inline int count_ = 0;
    QString name_;
};

// Page arithmetic for 1234 records at 500 a page: 3 pages, the last holding 1234 - 1000 = 234.
// BogenNr equals the insertion number, so newest first puts 1234 at the top of page 0 and 1234 -
// 500 = 734 at the top of page 1. An asked page past the end (9) comes back as the last page (2),
// and a negative one (-3) comes back as page 0.
TEST(MeasurementPages, NewestRecordsFirstInPagesOf500)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("JOB_1.DB"));
    TableFile file(path, { QStringLiteral("JOB_1") }, 1234);
    // Each case gives the asked page, the page it is expected to become, the row count, the
    // BogenNr of the first row as text, and the summary line.
    const struct {
        int asked, page;
        size_t rows;
        const char *firstBogenNr;
        const char *summary;
    } cases[] = {
        { 0, 0, 500, "1234", "Records 1 to 500 of 1234 (newest first)" },
        { 1, 1, 500, "734", "Records 501 to 1000 of 1234 (newest first)" },
        { 2, 2, 234, "234", "Records 1001 to 1234 of 1234 (newest first)" },
        { 9, 2, 234, "234", "Records 1001 to 1234 of 1234 (newest first)" },
        { -3, 0, 500, "1234", "Records 1 to 500 of 1234 (newest first)" },
    };
    for (const auto &c : cases) {
        const MeasurementPages::Page page = MeasurementPages::Read(path, c.asked);
        ASSERT_TRUE(page.ok) << page.problem.toStdString();
        EXPECT_EQ(page.page, c.page) << c.asked;
        EXPECT_EQ(page.pages, 3);
        EXPECT_EQ(page.total, 1234);
        EXPECT_EQ(page.columns, (QStringList { "MK", "BogenNr", "FeldNr" }));
        ASSERT_EQ(page.rows.size(), c.rows) << c.asked;
        // value(1) is the BogenNr column, compared as text.
        EXPECT_EQ(page.rows.front().value(1), QLatin1String(c.firstBogenNr)) << c.asked;
        EXPECT_EQ(MeasurementPages::Summary(page), QLatin1String(c.summary));
    }
}

// Each case needs only a fragment of the summary, because the full text also carries the path.
TEST(MeasurementPages, WhatCannotBeShownIsSaid)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("EMPTY.DB"));
    const QString two = dir.filePath(QStringLiteral("TWO.DB"));
    const QString quoted = dir.filePath(QStringLiteral("QUOTE.DB"));
    const QString text = dir.filePath(QStringLiteral("TEXT.DB"));
    TableFile emptyFile(empty, { QStringLiteral("EMPTY") }, 0);
    TableFile twoFile(two, { QStringLiteral("A"), QStringLiteral("B") }, 1);
    // This table name holds a quote and SQL text. Reading it is expected to work and to show its 2
    // records, treating the whole string as one name.
    TableFile quotedFile(quoted, { QStringLiteral("x\"; DROP TABLE y; --") }, 2);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database, only text that is long enough to be looked at");
    }
    // The cases are: an empty path (no table yet), a missing file, a folder, an existing table
    // with no rows, a file with two tables, a text file named .DB, and the quoted name.
    const struct {
        QString path;
        bool ok;
        const char *summary;
    } cases[] = {
        { QString(), false, "No measurement table yet" },
        { dir.filePath(QStringLiteral("NONE.DB")), false, "does not exist" },
        { dir.path(), false, "does not exist" },
        { empty, true, "The measurement table has no records." },
        { two, false, "is not a measurement table (2 tables in the file)" },
        { text, false, "cannot be" },
        { quoted, true, "Records 1 to 2 of 2" },
    };
    for (const auto &c : cases) {
        const MeasurementPages::Page page = MeasurementPages::Read(c.path, 0);
        EXPECT_EQ(page.ok, c.ok) << c.path.toStdString();
        EXPECT_TRUE(MeasurementPages::Summary(page).contains(QLatin1String(c.summary)))
            << MeasurementPages::Summary(page).toStdString();
    }
    // Reading never changes a file.
    EXPECT_EQ(MeasurementPages::Read(quoted, 0).rows.size(), 2u);
}

// One connection holds SQLite's exclusive lock while Read opens its own connection. Read is
// expected to fail with a message rather than wait or show the three old rows.
TEST(MeasurementPages, TableHeldByAFlushIsNotReadAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BUSY.DB"));
    TableFile file(path, { QStringLiteral("BUSY") }, 3);
    // This is the same named connection the file was built on, so the lock is held from the test's
    // side.
    QSqlDatabase writer = file.db();
    QSqlQuery q(writer);
    // In SQLite's default rollback-journal mode, other connections cannot read the file until
    // COMMIT.
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO BUSY VALUES (1, 4, 1)")));
    const MeasurementPages::Page page = MeasurementPages::Read(path, 0);
    EXPECT_FALSE(page.ok);
    EXPECT_TRUE(page.problem.contains(QStringLiteral("is being written"))) << page.problem.toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
    // After COMMIT the read sees 3 + 1 = 4 records.
    EXPECT_EQ(MeasurementPages::Read(path, 0).total, 4);
}

} // namespace
