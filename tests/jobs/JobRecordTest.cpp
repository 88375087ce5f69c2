/*
 * Tests JobRecord, which writes a job's Job row when the job starts and completes it with its
 * blocks at job end. It also copies rows into FavJob as favourites, deletes them and loads them
 * back into a JobRecipe. The fixture collects the failureReported, lineLogged and stripReached
 * signals into lists, so each test can check what was reported besides the return values. Calls
 * follow the job's order: CreateJobRow, then EndJob, then marking or loading. Several tests break
 * that order, use a missing row or edit a row by hand, and check the failure.
 */
#include "JobRecord.h"

#include "FileRegistryStore.h"
#include "FixedWallClock.h"
#include "JobColumns.h"
#include "JobTestSupport.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "StripTables.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/common/JobDatabaseFolder.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
namespace C = tintor::JobColumns;

namespace
{

// Strip table of the tests: strip numbers 11, 12, 13 at positions 1, 2, 3.
StripTables testStrips()
{
    StripTables tables;
    for (int n = 11; n <= 13; ++n) {
        TStrip strip;
        strip.stripNo = static_cast<std::int16_t>(n);
        tables.addStrip(strip);
    }
    return tables;
}

class JobRecordTest : public ::testing::Test, protected test::JobDatabaseFolder
{
protected:
    const StripTables strips = testStrips();
    const StripTableNumbering numbering { strips };
    // A fixed time makes the Enddate written by EndJob known in advance.
    test::FixedWallClock clock { QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)) };
    std::unique_ptr<JobRecord> record;
    QList<int> messages;
    QStringList logged;
    QList<int> stripsReached;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(createDatabase());
        record = std::make_unique<JobRecord>(dm->db(), numbering, clock);
        // The signals are connected before any call under test, so no report is missed.
        QObject::connect(record.get(), &JobRecord::failureReported,
            [this](int message, const QString &) { messages << message; });
        QObject::connect(
            record.get(), &JobRecord::lineLogged, [this](const QString &line) { logged << line; });
        QObject::connect(record.get(), &JobRecord::stripReached, [this](int head) { stripsReached << head; });
    }
    void TearDown() override
    {
        record.reset();
        dm.reset();
    }

    static JobRecipe sampleJob(const QString &name, const QString &code)
    {
        JobRecipe job;
        job.clearHeads(5, 9);
        job.name = name;
        job.code = code;
        job.paper = QStringLiteral("Coated");
        job.prealarmStd = 5;
        job.alarmStd = 9;
        job.paperLength = 6000;
        job.averaging = 4;
        job.cmyk = true;
        job.memo = { QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m4"),
            QStringLiteral("m5") };
        // Position 2 of the test table is strip 12. Head 2's custom strip and heads 3 and 4
        // without a strip cover the other cases of the strip columns.
        job.head(1).strip = 2;
        job.head(2).strip = JobRecipe::CustomStrip;
        // Heads 1 and 2 get positions 3 and 5, and heads 3 and 4 keep 0, which gives InfoAll
        // ;3;5;0;0;.
        job.head(1).scanPosition = 3;
        job.head(2).scanPosition = 5;
        for (int h = 1; h <= 4; ++h) {
            job.head(h).fieldCount = static_cast<uint8_t>(8 + h);
            job.head(h).cycleTime = 400 + h;
            job.head(h).equalStripe = h == 3 ? 1 : 0;
            for (int s = 0; s < 16; ++s)
                job.head(h).panelSlots[s] = static_cast<uint8_t>((s * h) % 65);
            for (int f = 1; f <= 64; ++f) {
                JobRecipe::Field &fd = job.field(h, f);
                fd.colour = f * 65793 % 16777216;
                fd.reference = (f * 3 + h) % 300;
                // Filter codes 23 and 64 alternate from field to field.
                fd.filter = static_cast<uint8_t>(f % 2 ? 23 : 64);
                fd.prealarm = static_cast<uint8_t>(h + f);
                fd.alarm = static_cast<uint8_t>(2 * (h + f));
                // The comment carries a semicolon and an apostrophe, which the text block must
                // store and return unchanged.
                fd.comment = QStringLiteral("note %1/%2; it's").arg(h).arg(f);
                fd.solidField = f % 2 ? f : f - 1;
                fd.mode = fd.solidField != f ? 1 : 0;
                // Every third field gets a 31-point spectrum.
                if (f % 3 == 0)
                    for (int j = 0; j < 31; ++j)
                        fd.spectrum.addPoint(400 + 10 * j, (f * 10 + j) / 1000.0);
            }
        }
        return job;
    }

    QSqlRecord rowByCode(const QString &code) const
    {
        // The code is bound. An empty record is returned when the query fails or no row matches,
        // so callers test isEmpty.
        QSqlQuery q(dm->db());
        q.prepare(QStringLiteral("select * from Job where Code = ?"));
        q.addBindValue(code);
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }

    int favouriteRows(const QString &where, const QVariant &value) const
    {
        QSqlQuery q(dm->db());
        // The column name is pasted into the SQL, and only fixed names from this file reach it.
        // The function returns -1 when the query fails, so a failure cannot pass for a count of 0.
        q.prepare(QStringLiteral("select count(*) from FavJob where ") + where + QStringLiteral(" = ?"));
        q.addBindValue(value);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
};

} // namespace

TEST_F(JobRecordTest, CreatedEndedAndLoadedBackWithEveryBlockEqual)
{
    // Memos 3 and 4 are hidden, so their columns are written empty; the third one is checked
    // below.
    record->memoVisible = { true, true, false, false, true };
    const QString name = QStringLiteral("O'Brien; DROP TABLE Job; --");
    JobRecipe job = sampleJob(name, QStringLiteral("261213_010203"));
    const JobRecipe original = job;
    const std::optional<int> nr = record->CreateJobRow(job);
    ASSERT_TRUE(nr);

    const QSqlRecord created = rowByCode(original.code);
    // The apostrophe is stored as QChar(1), and the rest of the name, semicolons and SQL words
    // included, is kept as typed.
    EXPECT_EQ(created.value(C::Job).toString(),
        QStringLiteral("O\x01"
                       "Brien; DROP TABLE Job; --"));
    EXPECT_EQ(created.value(C::Log).toString(), QStringLiteral("-1"));
    // Head 1's position 2 is stored as strip number 12, and the custom strip as 101.
    EXPECT_EQ(created.value(C::Stripenr1).toInt(), 12);
    EXPECT_EQ(created.value(C::Stripenr1 + 1).toInt(), 101);
    // Head 3 has no strip, so its strip column is null.
    EXPECT_TRUE(created.value(C::Stripenr1 + 2).isNull());
    EXPECT_TRUE(created.value(C::Stripecolor1 + 2).isNull()); // head without strip
    EXPECT_TRUE(created.value(C::Sysref1).isNull()); // written at the end
    EXPECT_TRUE(created.value(C::Enddate).isNull());
    EXPECT_EQ(created.value(C::InfoAll).toString(), QStringLiteral(";3;5;0;0;"));
    EXPECT_EQ(created.value(C::FieldMemo1 + 2).toString(), QString());
    EXPECT_EQ(created.value(C::FieldMemo1 + 4).toString(), QStringLiteral("m5"));
    // NameExists ignores case but needs the whole name: the part before the apostrophe is not
    // found.
    EXPECT_TRUE(record->NameExists(name));
    EXPECT_TRUE(record->NameExists(name.toUpper()));
    EXPECT_FALSE(record->NameExists(QStringLiteral("O'Brien")));

    // There are two statistics rows of 22 columns each, the first for head 1 and the second for
    // head 2.
    std::vector<JobBlocks::StatisticsRow> stats(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 22; ++c)
            stats[r][c] = QString::number(c);
    stats[0][0] = QStringLiteral("1");
    stats[1][0] = QStringLiteral("2");
    // 3 becomes the first number of each group's header, as the |3|22| line below shows.
    ASSERT_TRUE(record->EndJob(job, stats, 3));
    EXPECT_TRUE(job.name.isEmpty());
    EXPECT_TRUE(job.code.isEmpty());

    const QSqlRecord ended = rowByCode(original.code);
    EXPECT_EQ(ended.value(C::Enddate).toDate(), QDate(2026, 12, 13));
    const QStringList colours = JobBlocks::fromBlob(ended.value(C::Stripecolor1).toByteArray());
    // The block holds 64 colour lines, the group header and head 1's single statistics row.
    ASSERT_EQ(colours.size(), 66);
    EXPECT_EQ(colours[64], QStringLiteral("|3|22|"));
    EXPECT_TRUE(colours[65].startsWith(QLatin1String("|1|1|2|")));
    // The block keeps its closing bar and CR LF even on the last, statistics, line.
    EXPECT_TRUE(ended.value(C::Stripecolor1).toString().endsWith(QLatin1String("|\r\n")));
    EXPECT_EQ(JobBlocks::fromBlob(ended.value(C::SpecRef1).toByteArray()).size(), 3968);

    JobRecipe loaded;
    // The preset position shows that loading overwrites it from InfoAll.
    loaded.head(2).scanPosition = 77;
    // FindByCode fills the main columns, and LoadJobExtras then reads the rest by row number. All
    // memos are made visible for loading, yet memo 3 comes back empty because it was never
    // written.
    ASSERT_TRUE(record->FindByCode(original.code, loaded));
    record->memoVisible = { true, true, true, true, true };
    ASSERT_TRUE(record->LoadJobExtras(*nr, loaded));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(stripsReached, (QList<int> { 1, 2 })); // the heads with a strip, in order
    EXPECT_EQ(loaded.name, name);
    EXPECT_EQ(loaded.paper, original.paper);
    EXPECT_EQ(loaded.paperLength, original.paperLength);
    EXPECT_EQ(loaded.averaging, original.averaging);
    EXPECT_EQ(loaded.cmyk, original.cmyk);
    EXPECT_EQ(loaded.memo[0], QStringLiteral("m1"));
    EXPECT_EQ(loaded.memo[2], QString());
    for (int h = 1; h <= 4; ++h) {
        const JobRecipe::Head &a = original.head(h);
        const JobRecipe::Head &b = loaded.head(h);
        EXPECT_EQ(b.strip, a.strip) << h;
        EXPECT_EQ(b.fieldCount, a.fieldCount);
        EXPECT_EQ(b.cycleTime, a.cycleTime);
        EXPECT_EQ(b.equalStripe, a.equalStripe);
        EXPECT_EQ(b.scanPosition, a.scanPosition);
        // Heads without a strip have no per-head blocks in the row, so only shared values and head
        // settings are compared for them.
        const bool hasStrip = a.strip != 0;
        if (hasStrip) {
            EXPECT_EQ(b.panelSlots, a.panelSlots);
        }
        for (int f = 1; f <= 64; ++f) {
            const JobRecipe::Field &x = a.fields[f - 1];
            const JobRecipe::Field &y = b.fields[f - 1];
            EXPECT_EQ(y.prealarm, x.prealarm);
            EXPECT_EQ(y.alarm, x.alarm);
            EXPECT_EQ(y.comment, x.comment);
            EXPECT_EQ(y.solidField, x.solidField);
            EXPECT_EQ(y.mode, x.mode);
            if (!hasStrip)
                continue;
            EXPECT_EQ(y.colour, x.colour);
            EXPECT_EQ(y.reference, x.reference);
            EXPECT_EQ(y.filter, x.filter);
            SCOPED_TRACE(f);
            ASSERT_NO_FATAL_FAILURE(test::expectStoredSpectrum(x.spectrum, y.spectrum));
        }
    }
}

TEST_F(JobRecordTest, InfoAllWithTextKeepsThatHeadsPosition)
{
    JobRecipe job = sampleJob(QStringLiteral("Info"), QStringLiteral("261213_020000"));
    const std::optional<int> nr = record->CreateJobRow(job);
    ASSERT_TRUE(nr);
    QSqlQuery q(dm->db());
    // InfoAll is edited by hand to put text where head 2's position should be.
    q.prepare(QStringLiteral("update Job set InfoAll = ? where Nr = ?"));
    q.addBindValue(QStringLiteral(";3;x;0;0;"));
    q.addBindValue(*nr);
    ASSERT_TRUE(q.exec());
    JobRecipe loaded;
    loaded.head(2).scanPosition = 42;
    ASSERT_TRUE(record->LoadJobExtras(*nr, loaded));
    EXPECT_EQ(loaded.head(1).scanPosition, 3);
    // The unreadable entry leaves the preset 42 in place instead of zeroing it.
    EXPECT_EQ(loaded.head(2).scanPosition, 42);
}

TEST_F(JobRecordTest, FavouritesModeEndTwiceMakesOneCopy)
{
    // In favourites mode, EndJob marks the ended row and copies it into FavJob.
    record->favouritesMode = true;
    JobRecipe first = sampleJob(QStringLiteral("Weekly"), QStringLiteral("261213_030000"));
    ASSERT_TRUE(record->CreateJobRow(first));
    ASSERT_TRUE(record->EndJob(first));
    EXPECT_EQ(rowByCode(QStringLiteral("261213_030000")).value(C::Selected).toString(), QStringLiteral("1"));
    EXPECT_EQ(favouriteRows(QStringLiteral("Job"), QStringLiteral("Weekly")), 1);

    // the same job run again: its name is in FavJob already
    JobRecipe second = sampleJob(QStringLiteral("Weekly"), QStringLiteral("261213_040000"));
    ASSERT_TRUE(record->CreateJobRow(second));
    ASSERT_TRUE(record->EndJob(second));
    // FavJob already holds a row named Weekly, so the second run is neither copied nor marked.
    EXPECT_EQ(favouriteRows(QStringLiteral("Job"), QStringLiteral("Weekly")), 1);
    EXPECT_NE(rowByCode(QStringLiteral("261213_040000")).value(C::Selected).toString(), QStringLiteral("1"));

    // a favourite row is a snapshot of the Job row, column by column
    const QSqlRecord job = rowByCode(QStringLiteral("261213_030000"));
    QSqlQuery fav(dm->db());
    ASSERT_TRUE(fav.exec(QStringLiteral("select * from FavJob")) && fav.next());
    // FavJob has 56 columns, and each equals the Job row's column at the same index when both are
    // read as strings.
    ASSERT_EQ(fav.record().count(), 56);
    for (int c = 0; c < 56; ++c)
        EXPECT_EQ(fav.value(c).toString(), job.value(c).toString()) << c;
}

TEST_F(JobRecordTest, MarkUnmarkAndDelete)
{
    JobRecipe job = sampleJob(QStringLiteral("Mark me"), QStringLiteral("261213_050000"));
    const std::optional<int> nr = record->CreateJobRow(job);
    ASSERT_TRUE(nr);
    // Marking before EndJob fails and writes nothing to FavJob.
    EXPECT_FALSE(record->ToggleFavourite(*nr)); // not finished yet
    EXPECT_EQ(favouriteRows(QStringLiteral("Nr"), *nr), 0);
    ASSERT_TRUE(record->EndJob(job));

    // Each toggle flips Selected between 1 and 0 and adds or removes the FavJob copy to match.
    ASSERT_TRUE(record->ToggleFavourite(*nr));
    EXPECT_EQ(record->jobRow(*nr).value(C::Selected).toString(), QStringLiteral("1"));
    EXPECT_EQ(favouriteRows(QStringLiteral("Nr"), *nr), 1);
    ASSERT_TRUE(record->ToggleFavourite(*nr));
    EXPECT_EQ(record->jobRow(*nr).value(C::Selected).toString(), QStringLiteral("0"));
    EXPECT_EQ(favouriteRows(QStringLiteral("Nr"), *nr), 0);

    ASSERT_TRUE(record->ToggleFavourite(*nr));
    // Deleting a marked row removes its favourite copy as well.
    ASSERT_TRUE(record->DeleteJob(*nr));
    EXPECT_TRUE(record->jobRow(*nr).isEmpty());
    EXPECT_EQ(favouriteRows(QStringLiteral("Nr"), *nr), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(JobRecordTest, FailuresAreReportedAndTheProgramGoesOn)
{
    // ending a job whose row was never created
    JobRecipe lost = sampleJob(QStringLiteral("Lost"), QStringLiteral("261213_060000"));
    // EndJob on a code with no row fails with 225 and still clears the recipe's name.
    EXPECT_FALSE(record->EndJob(lost));
    EXPECT_EQ(messages, QList<int> { 225 });
    EXPECT_TRUE(lost.name.isEmpty());

    // a row with a garbled block is refused with its message
    messages.clear();
    JobRecipe job = sampleJob(QStringLiteral("Garbled"), QStringLiteral("261213_070000"));
    ASSERT_TRUE(record->CreateJobRow(job));
    ASSERT_TRUE(record->EndJob(job));
    QSqlQuery q(dm->db());
    q.prepare(QStringLiteral("update Job set Syspos1 = ? where Code = ?"));
    // Syspos1 cut to two lines is refused on load with 232, and FindByCode returns false.
    q.addBindValue(QStringLiteral("1\r\n2\r\n"));
    q.addBindValue(QStringLiteral("261213_070000"));
    ASSERT_TRUE(q.exec());
    JobRecipe loaded;
    EXPECT_FALSE(record->FindByCode(QStringLiteral("261213_070000"), loaded));
    EXPECT_EQ(messages, QList<int> { 232 });
    // A code with no row also returns false.
    EXPECT_FALSE(record->FindByCode(QStringLiteral("no such code"), loaded));
}

// Two rows may carry one code (a job started twice within a second): marking copies the list's
// row, found by its number.
TEST_F(JobRecordTest, MarkingCopiesTheRowOfItsNumber)
{
    JobRecipe first = sampleJob(QStringLiteral("Twin A"), QStringLiteral("261213_080000"));
    JobRecipe second = sampleJob(QStringLiteral("Twin B"), QStringLiteral("261213_080000"));
    const std::optional<int> nrA = record->CreateJobRow(first);
    ASSERT_TRUE(nrA && record->EndJob(first));
    const std::optional<int> nrB = record->CreateJobRow(second);
    ASSERT_TRUE(nrB && record->EndJob(second));
    ASSERT_NE(*nrA, *nrB);
    // MarkFavourite takes a row number, so it copies Twin B's row even though Twin A has the same
    // code.
    ASSERT_TRUE(record->MarkFavourite(*nrB));
    EXPECT_EQ(favouriteRows(QStringLiteral("Nr"), *nrB), 1);
    EXPECT_EQ(favouriteRows(QStringLiteral("Job"), QStringLiteral("Twin B")), 1);
    EXPECT_EQ(favouriteRows(QStringLiteral("Job"), QStringLiteral("Twin A")), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(JobRecordTest, UnmarkingNeedsAFinishedRow)
{
    JobRecipe job = sampleJob(QStringLiteral("Running"), QStringLiteral("261213_090000"));
    const std::optional<int> nr = record->CreateJobRow(job);
    ASSERT_TRUE(nr);
    QSqlQuery q(dm->db());
    // Selected is set by hand on a row that was never ended.
    q.prepare(QStringLiteral("update Job set Selected = '1' where Nr = ?"));
    q.addBindValue(*nr);
    ASSERT_TRUE(q.exec());
    // An unfinished row is not unmarked and keeps Selected 1; a number with no row is refused as
    // well.
    EXPECT_FALSE(record->UnmarkFavourite(*nr));
    EXPECT_EQ(record->jobRow(*nr).value(C::Selected).toString(), QStringLiteral("1"));
    EXPECT_FALSE(record->UnmarkFavourite(*nr + 100)); // no such row
}

TEST_F(JobRecordTest, HeadWhoseStripHasNoNumberIsRefusedNotHalfStored)
{
    JobRecipe job = sampleJob(QStringLiteral("Half"), QStringLiteral("261213_100000"));
    // Position 7 has no strip number in the three-strip table.
    job.head(3).strip = 7; // a position the strip table does not have
    // The job is refused with 224, and no row is left under its code.
    EXPECT_FALSE(record->CreateJobRow(job));
    EXPECT_EQ(messages, QList<int> { 224 });
    EXPECT_TRUE(rowByCode(QStringLiteral("261213_100000")).isEmpty());
}
