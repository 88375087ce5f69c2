/*
 * Builds the SQL behind the job list's grid and carries out its row commands. Searches come back
 * as a Statement, the SQL text with ? placeholders plus the values to bind in the same order; the
 * name and memo filters become LIKE patterns with a backslash escape. Selecting, deleting and
 * viewing go through the JobRecord, the prompts and the report viewer given to the constructor.
 */
#include "JobList.h"

#include "GeneralRoutines.h"
#include "JobRecord.h"

#include <QFileInfo>

namespace tintor
{

namespace
{

// Every statement starts with this text; its first six columns are the ones OrderBy can sort by.
const QString GridSelect
    = QStringLiteral("select Nr, Job, Startdate, Starttime, Enddate, Endtime, Selected, Code from Job");

// The typed text with the LIKE wildcards and the escape character itself made plain.
QString escapedLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

JobList::JobList(JobRecord &record, JobListPrompts &prompts, ReportViewer &viewer, QObject *parent)
    : QObject(parent)
    , record_(record)
    , prompts_(prompts)
    , viewer_(viewer)
{
}

QString JobList::NamePattern(const QString &typed)
{
    const QString text = quoteSubstitution(typed.trimmed()).toUpper();
    // With a star the pattern is anchored at both ends: A*B becomes A%B, so a name must start with
    // A and end with B.
    if (text.contains(QLatin1Char('*'))) {
        QStringList parts = text.split(QLatin1Char('*'));
        for (QString &part : parts)
            part = escapedLike(part);
        return parts.join(QLatin1Char('%'));
    }
    const QString plain = escapedLike(text);
    // Without a star, one character matches names that start with it (A gives A%), while longer
    // text matches anywhere (AB gives %AB%).
    return (text.size() > 1 ? QStringLiteral("%") : QString()) + plain + QLatin1Char('%');
}

QString JobList::ContainsPattern(const QString &typed)
{
    // Not trimmed, unlike NamePattern, so surrounding spaces must appear in the memo.
    return QLatin1Char('%') + escapedLike(quoteSubstitution(typed).toUpper()) + QLatin1Char('%');
}

QDate JobList::WeekStart(const QDate &today)
{
    // Counting Sunday as 1 and Saturday as 7.
    const int dayOfWeek = today.dayOfWeek() % 7 + 1;
    // The result is always the Saturday before today: a Wednesday, Qt day 3, gives 4 and goes back
    // four days; a Saturday gives 7 and goes back a full week.
    return today.addDays(-dayOfWeek);
}

QString JobList::OrderBy(int column, bool descending)
{
    static const char *const names[GridColumns]
        = { "Nr", "Job", "Startdate", "Starttime", "Enddate", "Endtime" };
    // Any column outside 0 to GridColumns - 1 sorts by Startdate.
    const QString name
        = column >= 0 && column < GridColumns ? QLatin1String(names[column]) : QStringLiteral("Startdate");
    return QStringLiteral(" order by ") + name + (descending ? QStringLiteral(" desc") : QString());
}

JobList::Statement JobList::FirstStatement()
{
    return { GridSelect + QStringLiteral(" order by Nr desc"), {} };
}

JobList::Statement JobList::SearchStatement(const Filter &filter, const QDate &today, const QString &orderBy)
{
    Statement s;
    QStringList conditions;
    // Condition and value are appended together, so the nth ? binds to the nth value.
    const auto add = [&](const QString &condition, const QVariant &value) {
        conditions << condition;
        s.values << value;
    };
    switch (filter.dateRange) {
    case ByDate:
        if (filter.fromChecked)
            add(QStringLiteral("Startdate >= ?"), filter.from);
        if (filter.toChecked)
            add(QStringLiteral("Startdate <= ?"), filter.to);
        break;
    case ThisMonth:
        // From the first of today's month through today.
        add(QStringLiteral("Startdate >= ?"), QDate(today.year(), today.month(), 1));
        add(QStringLiteral("Startdate <= ?"), today);
        break;
    case ThisWeek:
        add(QStringLiteral("Startdate >= ?"), WeekStart(today));
        add(QStringLiteral("Startdate <= ?"), today);
        break;
    // Other ranges add no date condition.
    default:
        break;
    }
    if (!filter.name.trimmed().isEmpty())
        add(QStringLiteral("UPPER(Job) like ? escape '\\'"), NamePattern(filter.name));
    // A memo filter is used whenever it is not empty, even if only spaces; each one adds its own
    // condition.
    for (int n = 1; n <= JobRecipe::MemoCount; ++n) {
        const QString &memo = filter.memo[size_t(n - 1)];
        if (!memo.isEmpty())
            add(QStringLiteral("UPPER(FieldMemo%1) like ? escape '\\'").arg(n), ContainsPattern(memo));
    }
    s.sql = GridSelect;
    if (!conditions.isEmpty())
        s.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // With no ordering given the list sorts by Startdate, ascending.
    s.sql += orderBy.isEmpty() ? OrderBy(-1, false) : orderBy;
    return s;
}

int JobList::SelectCaption(const QVariant &selected)
{
    // A row stored as 1 is selected, so its command offers to deselect it.
    return selected.toString() == QLatin1String("1") ? MessageDeselect : MessageSelect;
}

bool JobList::Select(int nr)
{
    return record_.ToggleFavourite(nr);
}

bool JobList::Delete(int nr)
{
    // A job number without a row fails before the operator is asked.
    if (record_.jobRow(nr).isEmpty())
        return false;
    if (!prompts_.confirm(MessageDelete))
        return false;
    return record_.DeleteJob(nr);
}

QString JobList::View(const QString &storedName, const QString &code)
{
    if (code.isEmpty())
        return {};
    if (!viewer_.available()) {
        prompts_.show(MessageNoViewer);
        return {};
    }
    // The report carries the name as the operator typed it.
    QString name = storedName;
    // Stored names hold QChar(1) where the typed name had an apostrophe.
    name.replace(QChar(1), QLatin1Char('\''));
    QStringList tried;
    // Tries the name-based path first, then the code-based one, skipping either that is unset; the
    // first file that exists is opened, and a failure to open it stops the search instead of
    // trying the next.
    for (const ReportPath &path : { namedReport, codeReport }) {
        if (!path)
            continue;
        const QString file = path(name, code);
        if (QFileInfo(file).isFile()) {
            if (viewer_.open(file))
                return file;
            prompts_.showText(tr("The viewer could not open %1.").arg(file));
            return {};
        }
        tried << file;
    }
    // When neither file exists, the operator sees every path that was tried.
    prompts_.showText(
        tr("No report of this job was found:") + QLatin1Char('\n') + tried.join(QLatin1Char('\n')));
    return {};
}

} // namespace tintor
