#pragma once

#include "JobRecipe.h"
#include "StripNumbering.h"

#include <QObject>
#include <QSqlRecord>
#include <QStringList>

namespace tintor
{

// Fills a JobRecipe from one row of the Job or FavJob table (columns by position).
class JobLoader : public QObject
{
    Q_OBJECT
public:
    explicit JobLoader(const StripNumbering &strips, QObject *parent = nullptr);

    struct Result {
        bool loaded = false;
        int message = 0; // language message of a refusal (231..237), 0 when loaded
        QStringList logged; // conditions written to the error log that did not stop the load
    };

    // Current default tolerance choices, used for every field before the row is read.
    int defaultPrealarm = 0;
    int defaultAlarm = 0;

    // Loads the row; any refusal leaves the recipe partly filled, as far as it got.
    Result load(const QSqlRecord &row, JobRecipe &job);

signals:
    // A head with a strip is about to have its fields read: the recipe editor redraws its strip
    // picture now.
    void stripReached(int head);

private:
    const StripNumbering &strips_;
};

} // namespace tintor
