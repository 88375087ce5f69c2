/*
 * Tests the job list's search statement builder and its actions on a real job database. Names,
 * memos and date ranges become LIKE patterns and bound values, never SQL text; the pure tests
 * check the statement, and the fixture runs it against rows that JobRecord creates under a fixed
 * clock. Select, Delete and View act through JobRecord and talk to the operator through Prompts,
 * which records every message. Prompts.answer scripts the operator's reply, so a test can take
 * both the refused and the accepted branch. Viewer only records the files it is asked to open.
 */
#include "JobList.h"

#include "FixedWallClock.h"
#include "JobColumns.h"
#include "JobRecord.h"
#include "StripTables.h"
#include "tests/common/JobDatabaseFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// The operator's answers and what the list showed.
class Prompts final : public JobListPrompts
{
public:
    // Every confirm returns this value, so a test flips it to take the refused or the accepted
    // branch.
    bool answer = true;
    QList<int> asked, shown;
    QStringList texts;
    bool confirm(int message) override
    {
        // Messages are recorded in order, so a test can check how often, and with what, the list
        // asked.
        asked << message;
        return answer;
    }
    void show(int message) override { shown << message; }
    void showText(const QString &text) override { texts << text; }
};

// The desktop's viewer stands in for itself: the tests must not start one.
class Viewer final : public ReportViewer
{
public:
    // When false, available() reports no viewer, and View must answer that with its no-viewer
    // message.
    bool installed = true;
    QStringList opened;
    bool available() const override { return installed; }
    bool open(const QString &file) override
    {
        // The path is recorded and success is reported without starting any program.
        opened << file;
        return true;
    }
};

JobList::Filter Range(int dateRange)
{
    JobList::Filter f;
    f.dateRange = dateRange;
    return f;
}

JobList::Filter Dates(bool fromChecked, const QDate &from, bool toChecked, const QDate &to)
{
    // ByDate makes the from and to fields count, but each bound applies only when its checked flag
    // is set.
    JobList::Filter f = Range(JobList::ByDate);
    f.fromChecked = fromChecked;
    f.from = from;
    f.toChecked = toChecked;
    f.to = to;
    return f;
}

JobList::Filter Named(const QString &name)
{
    JobList::Filter f;
    f.name = name;
    return f;
}

TEST(JobListStatementTest, NameDateAndMemoConditionsAreBoundNeverWritten)
{
    const QDate today(2026, 12, 10); // a Thursday
    const struct {
        const char *name;
        QString typed;
        QString pattern;
    } names[] = {
        { "one character: starts with", "a", "A%" },
        { "more: contains", "ab", "%AB%" },
        { "star: any text", "a*b", "A%B" },
        { "wildcards typed are plain", "5%_x", "%5\\%\\_X%" },
        { "apostrophe as stored", "it's", QStringLiteral("%IT") + QChar(1) + QStringLiteral("S%") },
        { "quote cannot end a literal", "x' or '1'='1",
            QStringLiteral("%X") + QChar(1) + " OR " + QChar(1) + "1" + QChar(1) + "=" + QChar(1) + "1%" },
    };
    // Each case binds one uppercased pattern. One character matches the start, more match
    // anywhere, and a star replaces the outer wildcards with one inside. Typed % and _ are escaped
    // with a backslash, and an apostrophe becomes QChar(1), as job names are stored.
    for (const auto &c : names) {
        JobList::Filter f;
        f.name = c.typed;
        const JobList::Statement s = JobList::SearchStatement(f, today, JobList::OrderBy(-1, false));
        // Short typed text could occur by chance in the statement's own words, so only longer
        // input is checked for being absent from the SQL.
        if (c.typed.size() > 2) {
            EXPECT_FALSE(s.sql.contains(c.typed)) << c.name;
        }
        EXPECT_TRUE(s.sql.contains(QStringLiteral("where UPPER(Job) like ? escape '\\'"))) << c.name;
        ASSERT_EQ(s.values.size(), 1) << c.name;
        EXPECT_EQ(s.values[0].toString(), c.pattern) << c.name;
    }

    // No condition: every job by start date.
    const JobList::Statement all = JobList::SearchStatement({}, today, QString());
    // With no filter and an empty order, there is no where clause and the order falls back to
    // start date.
    EXPECT_FALSE(all.sql.contains(QStringLiteral("where")));
    EXPECT_TRUE(all.sql.endsWith(QStringLiteral(" order by Startdate")));

    const struct {
        const char *name;
        JobList::Filter filter;
        QVariantList values;
    } ranges[] = {
        { "this month", Range(JobList::ThisMonth), { QDate(2026, 12, 1), today } },
        { "this week: from the Saturday before", Range(JobList::ThisWeek), { QDate(2026, 12, 5), today } },
        { "date, only to", Dates(false, QDate(2026, 1, 1), true, QDate(2026, 2, 2)), { QDate(2026, 2, 2) } },
        { "date, both", Dates(true, QDate(2026, 1, 1), true, QDate(2026, 2, 2)),
            { QDate(2026, 1, 1), QDate(2026, 2, 2) } },
        { "date, neither", Range(JobList::ByDate), {} },
    };
    // This month binds its first day and today, and this week binds the Saturday before and today.
    // A date range binds only its checked bounds, so one with neither checked binds nothing.
    for (const auto &c : ranges)
        EXPECT_EQ(JobList::SearchStatement(c.filter, today, QString()).values, c.values) << c.name;
    // On a Saturday the week starts seven days earlier.
    EXPECT_EQ(JobList::WeekStart(QDate(2026, 12, 12)), QDate(2026, 12, 5));
    // A Sunday gives the day before, so the start returned is always a Saturday strictly before
    // the given day: 7 days back from a Saturday, 1 from a Sunday, 5 from a Thursday.
    EXPECT_EQ(JobList::WeekStart(QDate(2026, 12, 13)), QDate(2026, 12, 12));

    JobList::Filter memo;
    // Memo index 2 goes to column FieldMemo3, and its text is wrapped in % like a typed name of
    // more than one character.
    memo.memo[2] = QStringLiteral("blue");
    const JobList::Statement m = JobList::SearchStatement(memo, today, JobList::OrderBy(1, true));
    EXPECT_TRUE(m.sql.contains(QStringLiteral("UPPER(FieldMemo3) like ?")));
    // OrderBy(1, true) sorts by Job, descending.
    EXPECT_TRUE(m.sql.endsWith(QStringLiteral(" order by Job desc")));
    EXPECT_EQ(m.values, QVariantList { QStringLiteral("%BLUE%") });
}

class JobListTest : public ::testing::Test, protected test::JobDatabaseFolder
{
protected:
    StripTables tables;
    StripTableNumbering numbering { tables };
    // addJob moves this clock, so each created row takes the day passed to it.
    test::FixedWallClock clock { QDateTime(QDate(2026, 12, 10), QTime(8, 0, 0)) };
    std::unique_ptr<JobRecord> record;
    Prompts prompts;
    Viewer viewer;
    std::unique_ptr<JobList> list;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(createDatabase());
        record = std::make_unique<JobRecord>(dm->db(), numbering, clock);
        list = std::make_unique<JobList>(*record, prompts, viewer);
        // View looks only under reports(): the named form joins name and code with an underscore,
        // and the code form is the code alone.
        list->namedReport = [this](const QString &name, const QString &code) {
            return reports() + name + "_" + code + ".pdf";
        };
        list->codeReport = [this](const QString &, const QString &code) { return reports() + code + ".pdf"; };
    }
    void TearDown() override
    {
        // Objects are reset in the reverse of SetUp: the list before the record it was built from,
        // and the record before the database holder whose connection it uses.
        list.reset();
        record.reset();
        dm.reset();
    }
    QString reports() const { return home.path() + QStringLiteral("/Meas/PDF/"); }

    // The clock is set first so the new row's start date is that day. With ended false the row
    // stays unfinished, which Select and Delete treat differently. The function returns 0 when
    // creation fails, after the EXPECT has already recorded the failure.
    int addJob(const QString &name, const QString &code, const QDate &day, bool ended = true)
    {
        clock.when = QDateTime(day, QTime(9, 0));
        JobRecipe job;
        job.clearHeads(3, 5);
        job.name = name;
        job.code = code;
        const std::optional<int> nr = record->CreateJobRow(job);
        EXPECT_TRUE(nr);
        if (ended) {
            EXPECT_TRUE(record->EndJob(job));
        }
        return nr.value_or(0);
    }

    // Runs the statement as the list would, with the fixed today and order 0 ascending. Column 1
    // of each row is returned with QChar(1) turned back into an apostrophe, so the cases compare
    // with names as typed.
    QStringList found(const JobList::Filter &filter)
    {
        const JobList::Statement s
            = JobList::SearchStatement(filter, QDate(2026, 12, 10), JobList::OrderBy(0, false));
        QSqlQuery q(dm->db());
        q.prepare(s.sql);
        for (const QVariant &v : s.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QStringList names;
        while (q.next())
            names << q.value(1).toString().replace(QChar(1), QLatin1Char('\''));
        return names;
    }
};

TEST_F(JobListTest, SearchesFindTheirJobsInTheTable)
{
    // The four start days lie around the range bounds: one in the previous month, one on the
    // Saturday that starts this week's range, one today, and one on the Friday before that
    // Saturday.
    addJob(QStringLiteral("Alpha"), QStringLiteral("261101_090000"), QDate(2026, 11, 1));
    addJob(QStringLiteral("Beta's 50%"), QStringLiteral("261205_090000"), QDate(2026, 12, 5));
    addJob(QStringLiteral("Gamma_1"), QStringLiteral("261210_090000"), QDate(2026, 12, 10));
    addJob(QStringLiteral("GammaX1"), QStringLiteral("261204_090000"), QDate(2026, 12, 4));

    const struct {
        const char *name;
        JobList::Filter filter;
        QStringList names;
    } cases[] = {
        { "all, by number", {}, { "Alpha", "Beta's 50%", "Gamma_1", "GammaX1" } },
        { "starts with g, any case", Named("g"), { "Gamma_1", "GammaX1" } },
        { "an underscore is only an underscore", Named("a_1"), { "Gamma_1" } },
        { "a percent sign is only a percent sign", Named("50%"), { "Beta's 50%" } },
        { "apostrophe", Named("a's"), { "Beta's 50%" } },
        { "star", Named("b*%"), { "Beta's 50%" } },
        { "this week (from Saturday 5th)", Range(JobList::ThisWeek), { "Beta's 50%", "Gamma_1" } },
        { "this month", Range(JobList::ThisMonth), { "Beta's 50%", "Gamma_1", "GammaX1" } },
        { "to a date", Dates(false, {}, true, QDate(2026, 12, 4)), { "Alpha", "GammaX1" } },
    };
    // a_1 misses GammaX1 because the underscore is escaped, and b*% needs a leading B and a real
    // trailing percent sign. The to-date bound includes a job started on that very day.
    for (const auto &c : cases)
        EXPECT_EQ(found(c.filter), c.names) << c.name;
}

TEST_F(JobListTest, SelectMarksOnlyFinishedJobsAndTheCaptionFollows)
{
    const int done = addJob(QStringLiteral("Done"), QStringLiteral("261210_080000"), QDate(2026, 12, 10));
    const int running
        = addJob(QStringLiteral("Running"), QStringLiteral("261210_090000"), QDate(2026, 12, 10), false);
    // Select only marks finished rows; the running one is refused and its Selected value keeps the
    // select caption.
    EXPECT_FALSE(list->Select(running));
    EXPECT_TRUE(list->Select(done));
    EXPECT_EQ(
        JobList::SelectCaption(record->jobRow(done).value(JobColumns::Selected)), JobList::MessageDeselect);
    EXPECT_EQ(
        JobList::SelectCaption(record->jobRow(running).value(JobColumns::Selected)), JobList::MessageSelect);
    // A second Select on a marked row unmarks it, so the caption returns to MessageSelect.
    EXPECT_TRUE(list->Select(done));
    EXPECT_EQ(
        JobList::SelectCaption(record->jobRow(done).value(JobColumns::Selected)), JobList::MessageSelect);
}

TEST_F(JobListTest, DeleteAsksFirstAndKeepsTheMeasurementTable)
{
    const int nr = addJob(QStringLiteral("Gone"), QStringLiteral("261210_080000"), QDate(2026, 12, 10));
    ASSERT_TRUE(list->Select(nr));
    QSqlQuery table(dm->db());
    // A measurement table of the job (what the recording keeps under the job's code).
    const QString measurements = home.path() + QStringLiteral("/Meas/261210_080000.DB");
    QDir().mkpath(home.path() + QStringLiteral("/Meas"));
    QFile file(measurements);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    // When the operator says no, Delete returns false and the row stays.
    prompts.answer = false;
    EXPECT_FALSE(list->Delete(nr));
    EXPECT_FALSE(record->jobRow(nr).isEmpty());
    prompts.answer = true;
    EXPECT_TRUE(list->Delete(nr));
    // Both attempts asked the same delete question, the refused one included.
    EXPECT_EQ(prompts.asked, (QList<int> { JobList::MessageDelete, JobList::MessageDelete }));
    EXPECT_TRUE(record->jobRow(nr).isEmpty());
    QSqlQuery fav(dm->db());
    ASSERT_TRUE(fav.exec(QStringLiteral("select count(*) from FavJob")) && fav.next());
    EXPECT_EQ(fav.value(0).toInt(), 0);
    // Deleting removes the Job row and its FavJob copy but leaves the measurement file named by
    // the code.
    EXPECT_TRUE(QFile::exists(measurements));
    // A favourite whose job was deleted cannot be marked again.
    EXPECT_FALSE(list->Select(nr));
    // Delete of a row that is gone returns false as well.
    EXPECT_FALSE(list->Delete(nr));
}

TEST_F(JobListTest, ViewOpensTheNamedReportOrTheCodesOrSaysWhatIsMissing)
{
    QDir().mkpath(reports());
    const auto touch = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n") > 0;
    };
    // This is the name as the table stores it, with QChar(1) for the apostrophe, while the report
    // file name uses the apostrophe itself.
    const QString stored = QStringLiteral("It") + QChar(1) + QStringLiteral("s");
    ASSERT_TRUE(touch(reports() + QStringLiteral("261210_080000.pdf")));
    // Only the code's report exists, so View falls back to it and returns the path it opened.
    EXPECT_EQ(
        list->View(stored, QStringLiteral("261210_080000")), reports() + QStringLiteral("261210_080000.pdf"));
    ASSERT_TRUE(touch(reports() + QStringLiteral("It's_261210_080000.pdf")));
    // Once the named report exists, it is chosen over the code's report.
    EXPECT_EQ(list->View(stored, QStringLiteral("261210_080000")),
        reports() + QStringLiteral("It's_261210_080000.pdf"));
    EXPECT_TRUE(prompts.texts.isEmpty());

    // Neither file exists for this code, so View returns empty and shows one text naming the
    // code's report file.
    EXPECT_TRUE(list->View(stored, QStringLiteral("261210_090000")).isEmpty());
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_TRUE(prompts.texts[0].contains(QStringLiteral("261210_090000.pdf")));

    EXPECT_TRUE(list->View(stored, QString()).isEmpty()) << "a job without code has no report";
    viewer.installed = false;
    // With no viewer, View returns empty and shows MessageNoViewer instead of opening. Only the
    // two earlier successful views reached the viewer.
    EXPECT_TRUE(list->View(stored, QStringLiteral("261210_080000")).isEmpty());
    EXPECT_EQ(prompts.shown, QList<int> { JobList::MessageNoViewer });
    EXPECT_EQ(viewer.opened.size(), 2);
}

} // namespace
