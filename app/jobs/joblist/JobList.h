#pragma once

#include "JobRecipe.h"

#include <QDate>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>

namespace tintor
{

class JobRecord;

// What the job list asks the operator and shows: language messages in the confirmation and the
// information box, and a text of its own (error style).
class JobListPrompts
{
public:
    virtual ~JobListPrompts() = default;
    virtual bool confirm(int message) = 0; // Yes / No
    virtual void show(int message) = 0;
    virtual void showText(const QString &text) = 0;
};

// The desktop's viewer for a job's printed report.
class ReportViewer
{
public:
    virtual ~ReportViewer() = default;
    // A program that opens PDF files is there.
    virtual bool available() const = 0;
    virtual bool open(const QString &file) = 0;
};

// The job database screen's rules: the search over the Job table with its date, name and memo
// filters, the order of the grid, marking and unmarking favourites, deleting a job, and the report
// a job's "View" opens. Every statement binds the typed texts; none becomes part of its text.
class JobList : public QObject
{
    Q_OBJECT
public:
    enum DateRange { All = 0, ThisMonth = 1, ThisWeek = 2, ByDate = 3 };
    // The grid's columns, in this order, then the hidden ones the rules read.
    static constexpr int GridColumns = 6;
    static constexpr int SelectedColumn = 6;
    static constexpr int CodeColumn = 7;

    static constexpr int MessageDelete = 23;
    static constexpr int MessageSelect = 183;
    static constexpr int MessageDeselect = 184;
    static constexpr int MessageNoViewer = 197;
    static constexpr int MessageSearchFailed = 239;

    struct Filter {
        int dateRange = All;
        bool fromChecked = false;
        QDate from;
        bool toChecked = false;
        QDate to;
        QString name;
        std::array<QString, JobRecipe::MemoCount> memo {};
    };

    struct Statement {
        QString sql;
        QVariantList values;
    };

    // The statement of a search: the date range (start dates from..to), the job name (one
    // character: names starting with it; more: names containing it; with "*": "*" stands for any
    // text) and each memo text (contained), compared without regard to letter case, ordered by
    // `orderBy` (a clause from OrderBy).
    static Statement SearchStatement(const Filter &filter, const QDate &today, const QString &orderBy);
    // The grid's first statement: every job, newest first.
    static Statement FirstStatement();
    // The LIKE pattern (escape character "\") of a typed name or memo text, upper-cased; the
    // apostrophe stands as the job table stores it.
    static QString NamePattern(const QString &typed);
    static QString ContainsPattern(const QString &typed);
    // The Saturday before today (seven days back when today is a Saturday).
    static QDate WeekStart(const QDate &today);
    // ORDER BY of a grid column (0..5), "Startdate" for any other.
    static QString OrderBy(int column, bool descending);

    // The folder of the reports and how a report file is named from the job's name and code.
    using ReportPath = std::function<QString(const QString &name, const QString &code)>;

    JobList(JobRecord &record, JobListPrompts &prompts, ReportViewer &viewer, QObject *parent = nullptr);

    // The report files of a job, in the order "View" tries them: <name>_<code>.pdf, <code>.pdf.
    ReportPath namedReport;
    ReportPath codeReport;

    // "Select" caption of a grid row: 184 for a favourite, 183 otherwise.
    static int SelectCaption(const QVariant &selected);
    // "Select": marks or unmarks the job as favourite; only a finished job (with an end date).
    bool Select(int nr);
    // "Delete": after message 23 the job leaves the Job and FavJob tables (its measurement table
    // stays). True when it was deleted.
    bool Delete(int nr);
    // "View": opens the job's report. Returns the file opened, or empty when none was (the
    // operator was told why).
    QString View(const QString &storedName, const QString &code);
    // A search the database refused: message 239, logged; the grid stays empty.
    void searchFailed(const QString &detail) { emit failureReported(MessageSearchFailed, detail); }

signals:
    void failureReported(int message, const QString &detail);

private:
    JobRecord &record_;
    JobListPrompts &prompts_;
    ReportViewer &viewer_;
};

} // namespace tintor
