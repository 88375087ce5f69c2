// Recorded tables read for a replay: what is refused, with which reason, and that the file is never
// touched.
#include "RecordedTable.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::simulationRecord;

namespace
{

// Hashes the whole file with SHA-256. If the file cannot be opened it returns an empty array, so a
// path that never opens still compares equal before and after a load.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on the table file with a connection of its own, closed again afterwards.
void changeTable(const QString &path, const QStringList &statements)
{
    {
        // Uses a connection named "change" so it cannot clash with the default connection or one a
        // load opens. The inner braces destroy this handle before removeDatabase runs, because Qt
        // warns about removing a connection that is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("change"));
        // SQLite creates the file if it is missing, which is how the "another table" case makes a
        // fresh database holding only its own table.
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            // The failing statement is printed with the failure, so a broken setup shows which SQL
            // went wrong.
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("change"));
}

} // namespace

// For each case, the test builds the file, then takes its digest and the folder's file list. It
// loads the file and checks the outcome. Finally it checks that neither the bytes nor the set of
// files in Meas changed, so a load never writes to the table and leaves no extra files beside it.
TEST(RecordedTable, BadTablesAreRefusedWithAReasonAndLeftAsTheyWere)
{
    test::TempHome home;
    const QString meas = home.file(QStringLiteral("Meas"));
    // Each table built this way holds three records, so every case that should pass expects
    // count() == 3.
    const auto recorded = [&](const QString &name) {
        return test::recordSimulationTable(meas, name,
            { simulationRecord(0, 10, 0), simulationRecord(1, 11, 1), simulationRecord(0, 12, 2) });
    };
    const struct Case {
        const char *what;
        std::function<QString()> make; // the table file
        // Only a substring is matched, so the full error text may add the path or other detail
        // around it.
        const char *reason; // part of the message; empty: the table loads
    } cases[] = {
        { "a good table", [&] { return recorded(QStringLiteral("Good")); }, "" },
        { "a copy under another name",
            [&] {
                const QString path = recorded(QStringLiteral("Original"));
                // The copied file has a different name from the table inside it, yet the case
                // expects a clean load. It is made before the digest and the file list are taken,
                // so it counts as already present.
                const QString copy = meas + QStringLiteral("/5 Colors.DB");
                QFile::copy(path, copy);
                return copy;
            },
            "" },
        { "a head position the replay skips",
            [&] {
                const QString path = recorded(QStringLiteral("Head7"));
                // A head value of 7 still loads with all three rows. Skipping such rows is left to
                // the replay, as the ReplayFixture test with a record for 7 shows.
                changeTable(path, { QStringLiteral("UPDATE Head7 SET MK = 7 WHERE rowid = 2") });
                return path;
            },
            "" },
        { "no file", [&] { return meas + QStringLiteral("/Missing.DB"); }, "does not exist" },
        { "a folder", [&] { return meas; }, "does not exist" },
        { "not a database",
            [&] {
                const QString path = meas + QStringLiteral("/Text.DB");
                QFile file(path);
                // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
                // functions returning void, and this lambda returns a QString.
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("MK;BogenNr;FeldNr\n0;1;2\n");
                // The QFile closes when the lambda returns, so the text reaches the disk before
                // load reads it.
                return path;
            },
            "not a measurement table" },
        { "another table",
            [&] {
                const QString path = meas + QStringLiteral("/Strip.DB");
                // This is a real SQLite file, but its only table has other columns. It is refused
                // with the same reason as plain text.
                changeTable(path, { QStringLiteral("CREATE TABLE Strip (StripNo INTEGER, Name TEXT)") });
                return path;
            },
            "not a measurement table" },
        { "no records",
            [&] {
                const QString path = recorded(QStringLiteral("Empty"));
                // The table and its columns stay; only the rows go.
                changeTable(path, { QStringLiteral("DELETE FROM Empty") });
                return path;
            },
            "holds no records" },
        { "records out of order",
            [&] {
                const QString path = recorded(QStringLiteral("Sorted"));
                // Row 1 becomes 100 ms later than row 2, so the error names record 2, the first
                // one whose time goes backwards. Records are numbered from 1, like rowid.
                changeTable(path,
                    { QStringLiteral(
                          "UPDATE Sorted SET datetime = '2026-03-01T10:00:00.500' WHERE rowid = 1"),
                        QStringLiteral(
                            "UPDATE Sorted SET datetime = '2026-03-01T10:00:00.400' WHERE rowid = 2") });
                return path;
            },
            "record 2: recorded before" },
        { "a patch beyond the frame's field",
            [&] {
                const QString path = recorded(QStringLiteral("Patch"));
                // The message quotes the offending column and value, here FeldNr = 120 in record
                // 3.
                changeTable(path, { QStringLiteral("UPDATE Patch SET FeldNr = 120 WHERE rowid = 3") });
                return path;
            },
            "record 3: FeldNr = 120" },
        { "a channel beyond its field",
            [&] {
                const QString path = recorded(QStringLiteral("Channel"));
                changeTable(path, { QStringLiteral("UPDATE Channel SET CH4 = 12000 WHERE rowid = 1") });
                return path;
            },
            "record 1: CH4 = 12000" },
        { "a negative speed",
            [&] {
                const QString path = recorded(QStringLiteral("Speed"));
                changeTable(path, { QStringLiteral("UPDATE Speed SET speed = -5 WHERE rowid = 2") });
                return path;
            },
            "record 2: speed = -5" },
        { "text where a number belongs",
            [&] {
                const QString path = recorded(QStringLiteral("Words"));
                // Because of SQLite's type affinity, 'abc' stays text in a numeric column, and the
                // error echoes it as written.
                changeTable(path, { QStringLiteral("UPDATE Words SET CH0 = 'abc' WHERE rowid = 1") });
                return path;
            },
            "record 1: CH0 = abc" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        const QByteArray before = fileDigest(path);
        const QStringList filesBefore = QDir(meas).entryList(QDir::Files);
        RecordedTable table;
        QString error;
        const bool loaded = table.load(path, &error);
        // An empty reason, with a first character of NUL, marks a case that must load.
        if (*c.reason == 0) {
            EXPECT_TRUE(loaded) << error.toStdString();
            EXPECT_EQ(table.count(), 3);
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
            // A refused load leaves no rows behind, even when it failed partway through a file.
            EXPECT_TRUE(table.isEmpty());
        }
        EXPECT_EQ(fileDigest(path), before);
        EXPECT_EQ(QDir(meas).entryList(QDir::Files), filesBefore);
    }
}

// While a MeasurementTable still has the file open, load refuses it with "being written". Once the
// writer closes, the same RecordedTable object loads it, so an earlier refusal does not block a
// later load.
TEST(RecordedTable, ATableARunningJobWritesIsNotRead)
{
    test::TempHome home;
    MeasurementTable running;
    running.setFolder(home.file(QStringLiteral("Meas")));
    ASSERT_TRUE(running.OpenMeasurementTable(QStringLiteral("Live")));
    ASSERT_TRUE(running.AppendMeasurement(simulationRecord(0, 1, 0)));
    // The flush puts the record in the file, so the digest covers it and the later load finds one
    // row.
    ASSERT_TRUE(running.flush());
    const QByteArray before = fileDigest(running.path());

    RecordedTable table;
    QString error;
    EXPECT_FALSE(table.load(running.path(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("being written"))) << error.toStdString();
    EXPECT_EQ(fileDigest(running.path()), before);

    running.CloseMeasurementTable(); // closed, the table can be replayed
    EXPECT_TRUE(table.load(running.path(), &error)) << error.toStdString();
    EXPECT_EQ(table.count(), 1);
}

// The two times straddle midnight and are 500 ms apart. msecs must therefore count across days: as
// a time of day alone, the difference would be 250 − 86399750 = −86399500.
TEST(RecordedTable, RowsKeepTheirRecordingTimes)
{
    test::TempHome home;
    const QString path = test::recordSimulationTable(home.file(QStringLiteral("Meas")),
        QStringLiteral("Times"), { simulationRecord(0, 1, 0), simulationRecord(0, 2, 1) });
    changeTable(path,
        { QStringLiteral("UPDATE Times SET datetime = '2026-12-31T23:59:59.750' WHERE rowid = 1"),
            QStringLiteral("UPDATE Times SET datetime = '2027-01-01T00:00:00.250' WHERE rowid = 2") });
    RecordedTable table;
    ASSERT_TRUE(table.load(path));
    EXPECT_EQ(table.rows()[1].msecs - table.rows()[0].msecs, 500);
}
