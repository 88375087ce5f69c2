/*
 * Reads and writes job rows in the Job and FavJob tables with prepared statements whose column
 * lists come from fixed names and whose values are bound. CreateJobRow inserts a row when
 * measuring starts, finds its new Nr by name and code, and then stores InfoAll. EndJob later finds
 * the same row by name and code and updates it. Favourites are FavJob copies of Job rows, paired
 * column by column by position, and a Job row's Selected column marks them. Loads go through a
 * JobLoader whose signals and results are passed on. Every failure goes through failed with its
 * language message.
 */
#include "JobRecord.h"

#include "GeneralRoutines.h"
#include "JobColumns.h"
#include "TTinDataDm.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tintor
{

namespace
{

// Column name and value pairs of one INSERT or UPDATE; names are fixed column names, values bound.
struct Assignments {
    QStringList names;
    QVariantList values;
    // Names and values are appended together, so the i-th name pairs with the i-th bound value in
    // both the INSERT and UPDATE builders.
    void set(const QString &name, const QVariant &value)
    {
        names << name;
        values << value;
    }
};

// Builds numbered column names: column("Timer", 3) gives Timer3.
QString column(const char *base, int n)
{
    return QLatin1String(base) + QString::number(n);
}

// Drops the milliseconds, so stored start and end times hold whole seconds.
QTime wholeSeconds(const QTime &t)
{
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

JobRecord::JobRecord(QSqlDatabase db, const StripNumbering &strips, const WallClock &clock, QObject *parent)
    : QObject(parent)
    , db_(std::move(db))
    , strips_(strips)
    , clock_(clock)
{
}

void JobRecord::failed(int message, const QString &detail)
{
    emit failureReported(message, detail);
}

bool JobRecord::NameExists(const QString &name) const
{
    // Compared here rather than with the database's LOWER, which folds only ASCII letters.
    const QString wanted = quoteSubstitution(name);
    // Every Job name is compared with the name after quoteSubstitution; a failed query counts as
    // no match.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("select Job from Job")))
        return false;
    while (q.next())
        if (q.value(0).toString().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The insert does not report the new Nr, so it is looked up afterwards by name and code. InfoAll
// is written by a second update on that Nr, and a failure there reports 224 and returns nothing.
std::optional<int> JobRecord::CreateJobRow(const JobRecipe &job)
{
    const QDateTime now = clock_.now();
    Assignments a;
    a.set(QStringLiteral("Job"), quoteSubstitution(job.name));
    a.set(QStringLiteral("Startdate"), now.date());
    a.set(QStringLiteral("Starttime"), wholeSeconds(now.time()));
    a.set(QStringLiteral("Code"), job.code);
    a.set(QStringLiteral("Log"), QStringLiteral("-1"));
    a.set(QStringLiteral("Paperlength"), job.paperLength);
    for (int h = 1; h <= HeadPositions; ++h) {
        const JobRecipe::Head &head = job.head(h);
        a.set(column("EqualStripe", h), head.equalStripe);
        a.set(column("Fieldcount", h), head.fieldCount);
        // Strip columns are written only for heads with a strip. Position 101 (custom) is stored
        // as 101 itself; any other position is translated into the loaded table's strip number.
        if (head.strip != 0) {
            const int number = head.strip == JobRecipe::CustomStrip ? JobRecipe::CustomStrip
                                                                    : strips_.stripNumber(head.strip);
            // stripNumber gives 0 when no strip is at that position in the loaded table.
            if (number == 0) {
                // a row whose head has colours and fields but no strip would reload without them
                failed(224,
                    QStringLiteral("head %1: the strip at position %2 has no strip number")
                        .arg(h)
                        .arg(head.strip));
                return std::nullopt;
            }
            a.set(column("Stripenr", h), number);
            a.set(column("Stripecolor", h), JobBlocks::toText(JobBlocks::stripecolor(job, h)));
            a.set(column("Sysfield", h), JobBlocks::toText(JobBlocks::sysfield(job, h)));
        }
        a.set(column("Timer", h), head.cycleTime);
    }
    a.set(QStringLiteral("FullField"), JobBlocks::toText(JobBlocks::fullField(job)));
    a.set(QStringLiteral("CMYK"), job.cmyk ? 1 : 0);
    a.set(QStringLiteral("Paper"), job.paper);
    a.set(QStringLiteral("PrealarmStd"), job.prealarmStd);
    a.set(QStringLiteral("AlarmStd"), job.alarmStd);
    a.set(QStringLiteral("Smooth"), job.averaging);
    // A memo whose edit is hidden is not put into the column list at all.
    for (int n = 1; n <= JobRecipe::MemoCount; ++n)
        if (memoVisible[n - 1])
            a.set(column("FieldMemo", n), job.memo[n - 1]);

    QSqlQuery q(db_);
    QStringList marks;
    // One placeholder per assigned column; the count depends on how many strip and memo columns
    // were set above.
    for (int i = 0; i < a.names.size(); ++i)
        marks << QStringLiteral("?");
    q.prepare(QStringLiteral("insert into Job (") + a.names.join(QStringLiteral(", "))
        + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    for (const QVariant &v : a.values)
        q.addBindValue(v);
    if (!q.exec()) {
        failed(224, q.lastError().text());
        return std::nullopt;
    }
    QSqlQuery find(db_);
    // Sorted by Nr descending, so that when earlier rows share the name and code, the highest Nr
    // is taken.
    find.prepare(QStringLiteral("select Nr from Job where Job = ? and Code = ? order by Nr desc"));
    find.addBindValue(quoteSubstitution(job.name));
    find.addBindValue(job.code);
    if (!find.exec() || !find.next()) {
        failed(224, find.lastError().text());
        return std::nullopt;
    }
    const int nr = find.value(0).toInt();
    QSqlQuery info(db_);
    info.prepare(QStringLiteral("update Job set InfoAll = ? where Nr = ?"));
    info.addBindValue(JobBlocks::infoAll(job));
    info.addBindValue(nr);
    if (!info.exec()) {
        failed(224, info.lastError().text());
        return std::nullopt;
    }
    return nr;
}

// ok is false when the query fails. The result is true only when a FavJob row with that stored
// name exists, so callers check ok to keep a failed query from counting as absent.
bool JobRecord::favJobHasName(const QString &storedName, bool &ok) const
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select Nr from FavJob where Job = ?"));
    q.addBindValue(storedName);
    ok = q.exec();
    return ok && q.next();
}

bool JobRecord::EndJob(
    JobRecipe &job, const std::vector<JobBlocks::StatisticsRow> &statistics, int statisticsGridRows)
{
    const QString storedName = quoteSubstitution(job.name);
    bool ended = false;
    // Runs the body as an immediately invoked lambda, so each failure can return early while the
    // favourites copy and the clearing of name and code below still run.
    [&] {
        QSqlQuery row(db_);
        // Stripecolor1..4 are read back so that the statistics groups are appended to the strip
        // lines already stored rather than replacing them.
        row.prepare(
            QStringLiteral("select Nr, Stripecolor1, Stripecolor2, Stripecolor3, Stripecolor4 from Job"
                           " where Job = ? and Code = ?"));
        row.addBindValue(storedName);
        row.addBindValue(job.code);
        if (!row.exec()) {
            failed(225, row.lastError().text());
            return;
        }
        if (!row.next()) {
            failed(225, QStringLiteral("no row for job code %1").arg(job.code));
            return;
        }
        const int nr = row.value(0).toInt();
        const QDateTime now = clock_.now();
        Assignments a;
        a.set(QStringLiteral("Job"), storedName);
        a.set(QStringLiteral("Enddate"), now.date());
        a.set(QStringLiteral("Endtime"), wholeSeconds(now.time()));
        // Heads without a strip get no reference, position or spectrum columns; those columns keep
        // what the row already held.
        for (int h = 1; h <= HeadPositions; ++h) {
            if (job.head(h).strip == 0)
                continue;
            a.set(column("Sysref", h), JobBlocks::toText(JobBlocks::sysref(job, h)));
            a.set(column("Syspos", h), JobBlocks::toText(JobBlocks::syspos(job, h)));
            a.set(column("SpecRef", h), JobBlocks::toText(JobBlocks::specRef(job, h)));
        }
        a.set(QStringLiteral("Prealarm"), JobBlocks::toText(JobBlocks::prealarm(job)));
        a.set(QStringLiteral("Alarm"), JobBlocks::toText(JobBlocks::alarm(job)));
        a.set(QStringLiteral("Comment"), JobBlocks::toText(JobBlocks::comment(job)));
        // Selected is set to 1 only when the check succeeded and found no FavJob row with this
        // name. The same check below decides whether the row is copied.
        if (favouritesMode) {
            bool ok = false;
            if (!favJobHasName(storedName, ok) && ok)
                a.set(QStringLiteral("Selected"), QStringLiteral("1"));
        }
        for (int h = 1; h <= HeadPositions; ++h) {
            // Nr is column 0 of the select, so column h is Stripecolor h. A head with no stored
            // lines and no statistics leaves its column untouched.
            QStringList lines = JobBlocks::fromBlob(row.value(h).toByteArray());
            lines += JobBlocks::statisticsGroup(statistics, statisticsGridRows, h);
            if (!lines.isEmpty())
                a.set(column("Stripecolor", h), JobBlocks::toText(lines));
        }
        // Releases the select's result set before the update runs on the same connection.
        row.finish();

        QSqlQuery update(db_);
        // Joining with " = ?, " and appending " = ?" gives "A = ?, B = ?, ... Z = ?"; Nr is bound
        // last for the where clause.
        update.prepare(QStringLiteral("update Job set ") + a.names.join(QStringLiteral(" = ?, "))
            + QStringLiteral(" = ? where Nr = ?"));
        for (const QVariant &v : a.values)
            update.addBindValue(v);
        update.addBindValue(nr);
        if (!update.exec()) {
            failed(225, update.lastError().text());
            return;
        }
        ended = true;
    }();

    // The remaining steps run also after a failed update.
    if (favouritesMode) {
        bool ok = false;
        // The check runs again after the update, so a copy made here already carries the end time
        // and Selected 1 when the update succeeded.
        if (!favJobHasName(storedName, ok) && ok)
            CopyToFavourites(job.code);
    }
    // Name and code are cleared whether or not the update succeeded.
    job.name.clear();
    job.code.clear();
    return ended;
}

bool JobRecord::CopyToFavourites(const QString &code)
{
    QSqlQuery source(db_);
    // Only the first row returned for that code is copied.
    source.prepare(QStringLiteral("select * from Job where Code = ?"));
    source.addBindValue(code);
    if (!source.exec() || !source.next()) {
        failed(226, source.lastError().text());
        return false;
    }
    const QSqlRecord jobRowValues = source.record();
    source.finish();
    return copyRowToFavourites(jobRowValues);
}

bool JobRecord::copyRowToFavourites(const QSqlRecord &jobRowValues)
{
    // The i-th FavJob column receives the i-th Job value for the first n columns, where n is the
    // smaller of the two column counts; names are not compared.
    const QStringList favColumns = TTinDataDm::tableColumns(db_.connectionName(), QStringLiteral("FavJob"));
    const int n = std::min<int>(favColumns.size(), jobRowValues.count());
    if (n == 0) {
        failed(226, QStringLiteral("FavJob has no columns"));
        return false;
    }
    QStringList names;
    QStringList marks;
    for (int i = 0; i < n; ++i) {
        names << favColumns[i];
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(db_);
    insert.prepare(QStringLiteral("insert into FavJob (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    for (int i = 0; i < n; ++i)
        insert.addBindValue(jobRowValues.value(i));
    if (!insert.exec()) {
        failed(226, insert.lastError().text());
        return false;
    }
    return true;
}

// A failed query and a missing row both give an empty record, which callers treat as no job.
QSqlRecord JobRecord::jobRow(int nr) const
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select * from Job where Nr = ?"));
    q.addBindValue(nr);
    if (!q.exec() || !q.next())
        return {};
    return q.record();
}

bool JobRecord::ToggleFavourite(int nr)
{
    const QSqlRecord row = jobRow(nr);
    if (row.isEmpty())
        return false;
    // Selected is compared as text, so only "1" counts as marked; any other value, null included,
    // leads to marking.
    if (row.value(JobColumns::Selected).toString() == QLatin1String("1"))
        return UnmarkFavourite(nr);
    return MarkFavourite(nr);
}

namespace
{

// Marking and unmarking are offered only for a finished job's row.
bool finishedRow(const QSqlRecord &row)
{
    // EndJob writes Enddate, so a row it has not updated is refused here.
    return !row.isEmpty() && !row.value(JobColumns::Nr).isNull() && !row.value(JobColumns::Enddate).isNull()
        && !row.value(JobColumns::Enddate).toString().isEmpty();
}

} // namespace

bool JobRecord::MarkFavourite(int nr)
{
    const QSqlRecord row = jobRow(nr);
    if (!finishedRow(row))
        return false;
    QSqlQuery has(db_);
    has.prepare(QStringLiteral("select Nr from FavJob where Nr = ?"));
    has.addBindValue(nr);
    if (!has.exec()) {
        failed(226, has.lastError().text());
        return false;
    }
    // The copy is skipped when a FavJob row with this Nr already exists, so marking again adds no
    // duplicate; Selected is set either way.
    const bool present = has.next();
    has.finish();
    // the list's own row: several rows may carry one code
    if (!present && !copyRowToFavourites(row))
        return false;
    QSqlQuery set(db_);
    set.prepare(QStringLiteral("update Job set Selected = ? where Nr = ?"));
    set.addBindValue(QStringLiteral("1"));
    set.addBindValue(nr);
    if (!set.exec()) {
        failed(226, set.lastError().text());
        return false;
    }
    return true;
}

bool JobRecord::UnmarkFavourite(int nr)
{
    if (!finishedRow(jobRow(nr)))
        return false;
    QSqlQuery set(db_);
    set.prepare(QStringLiteral("update Job set Selected = ? where Nr = ?"));
    set.addBindValue(QStringLiteral("0"));
    set.addBindValue(nr);
    if (!set.exec()) {
        failed(226, set.lastError().text());
        return false;
    }
    // the first favourite row carrying this number
    QSqlQuery del(db_);
    // Removes a single row, the one with the lowest rowid, even when several FavJob rows carry
    // this Nr. Selected is already 0 by then, so a failed delete leaves the Job row unmarked.
    del.prepare(
        QStringLiteral("delete from FavJob where rowid = (select min(rowid) from FavJob where Nr = ?)"));
    del.addBindValue(nr);
    if (!del.exec()) {
        failed(241, del.lastError().text());
        return false;
    }
    return true;
}

bool JobRecord::DeleteJob(int nr)
{
    // Both tables in one transaction: a job is never left as a favourite without its row.
    const bool inTransaction = db_.transaction();
    QSqlQuery job(db_);
    job.prepare(QStringLiteral("delete from Job where Nr = ?"));
    job.addBindValue(nr);
    if (!job.exec()) {
        if (inTransaction)
            db_.rollback();
        failed(240, job.lastError().text());
        return false;
    }
    QSqlQuery fav(db_);
    fav.prepare(QStringLiteral("delete from FavJob where Nr = ?"));
    fav.addBindValue(nr);
    // The commit is tried only after both deletes succeed. When the query reports no error, the
    // error text comes from the database.
    if (!fav.exec() || (inTransaction && !db_.commit())) {
        const QString error = fav.lastError().isValid() ? fav.lastError().text() : db_.lastError().text();
        if (inTransaction)
            db_.rollback();
        failed(241, error);
        return false;
    }
    return true;
}

bool JobRecord::LoadJob(const QSqlRecord &row, JobRecipe &job)
{
    // A new loader is made for each call. Its strip signal is forwarded to this object's
    // stripReached, and its default tolerances are the job's standard ones.
    JobLoader loader(strips_);
    connect(&loader, &JobLoader::stripReached, this, &JobRecord::stripReached);
    loader.defaultPrealarm = job.prealarmStd;
    loader.defaultAlarm = job.alarmStd;
    const JobLoader::Result r = loader.load(row, job);
    // Logged lines are emitted before any failure, even when the load was refused.
    for (const QString &line : r.logged)
        emit lineLogged(line);
    // A refusal reports the loader's message with an empty detail; the recipe keeps what was
    // filled so far.
    if (!r.loaded)
        failed(r.message, QString());
    return r.loaded;
}

bool JobRecord::FindByCode(const QString &code, JobRecipe &job)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select * from Job where Code = ?"));
    q.addBindValue(code);
    // Only the first row with the code is loaded. A failed query or no match returns false without
    // a failure signal.
    if (!q.exec() || !q.next())
        return false;
    return LoadJob(q.record(), job);
}

bool JobRecord::LoadJobExtras(int nr, JobRecipe &job)
{
    const QSqlRecord row = jobRow(nr);
    if (row.isEmpty())
        return false;
    for (int n = 1; n <= JobRecipe::MemoCount; ++n)
        if (memoVisible[n - 1])
            job.memo[n - 1] = row.value(JobColumns::FieldMemo1 + n - 1).toString();
    JobBlocks::applyInfoAll(row.value(JobColumns::InfoAll).toString(), job);
    return true;
}

} // namespace tintor
