#pragma once

#include "JobBlocks.h"
#include "JobLoader.h"
#include "JobRecipe.h"
#include "StripNumbering.h"
#include "WallClock.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <array>
#include <optional>
#include <vector>

namespace tintor
{

// The job record operations on the Job and FavJob tables of the data database. Every statement
// binds its values. Failures and logged-only conditions are raised as signals; the program writes
// them to the error log and shows failures with their language message.
class JobRecord : public QObject
{
    Q_OBJECT
public:
    // strips: the strip numbers stored in a row <-> the recipe's strip positions; clock: the start
    // and end times of a job.
    JobRecord(
        QSqlDatabase db, const StripNumbering &strips, const WallClock &clock, QObject *parent = nullptr);

    // Configuration read at the moment of use.
    bool favouritesMode = false; // "Job selection" set to "Selected"
    std::array<bool, JobRecipe::MemoCount> memoVisible {}; // memo edits shown on the recipe editor
    // True when a job of that name exists, compared without regard to case.
    bool NameExists(const QString &name) const;

    // Inserts the row of a new job when the console starts measuring it; the new Nr, or nothing
    // after message 224.
    std::optional<int> CreateJobRow(const JobRecipe &job);

    // Updates the job's row when the console stops measuring: end time, references, filters,
    // spectra, tolerances, comments and the statistics groups; the favourites rules; then clears
    // the current job name and code. False when the row could not be updated (message 225).
    bool EndJob(JobRecipe &job, const std::vector<JobBlocks::StatisticsRow> &statistics = {},
        int statisticsGridRows = 0);

    // Copies the Job row with that code into FavJob, column by column (message 226 on failure).
    bool CopyToFavourites(const QString &code);
    // Inserts a FavJob row from the given Job row, column by column (message 226 on failure).
    bool copyRowToFavourites(const QSqlRecord &jobRow);
    // The job list's "Select" on a finished job: marks it as favourite, or unmarks a favourite.
    bool ToggleFavourite(int nr);
    bool MarkFavourite(int nr);
    bool UnmarkFavourite(int nr);
    // Removes the job from both tables (messages 240 and 241).
    bool DeleteJob(int nr);

    // Fills the recipe from a Job or FavJob row; refusals are logged and shown.
    bool LoadJob(const QSqlRecord &row, JobRecipe &job);
    // "select * from job where Code=" the code, then LoadJob.
    bool FindByCode(const QString &code, JobRecipe &job);
    // Memo values of the visible memo edits (others unchanged) and the scan positions of InfoAll.
    bool LoadJobExtras(int nr, JobRecipe &job);

    // The row of a job by its number (empty record when absent).
    QSqlRecord jobRow(int nr) const;

signals:
    // A failed operation or a refused load: its language message and the detail (may be empty).
    void failureReported(int message, const QString &detail);
    // A condition that did not stop a load, for the error log.
    void lineLogged(const QString &line);
    // A load reaches a head with a strip, before its fields are read: its strip picture is redrawn.
    void stripReached(int head);

private:
    QSqlDatabase db_;
    const StripNumbering &strips_;
    const WallClock &clock_;
    bool favJobHasName(const QString &storedName, bool &ok) const;
    void failed(int message, const QString &detail);
};

} // namespace tintor
