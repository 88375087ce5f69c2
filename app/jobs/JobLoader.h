#pragma once

#include "JobRecipe.h"

#include <QSqlRecord>
#include <QStringList>
#include <functional>

namespace tintor
{

// Fills a JobRecipe from one row of the Job or FavJob table (columns by position).
class JobLoader
{
public:
    struct Result {
        bool loaded = false;
        int message = 0; // language message of a refusal (231..237), 0 when loaded
        QStringList logged; // conditions written to the error log that did not stop the load
    };

    // Strip number of the strip table -> its 1-based position in the loaded strips, 0 when absent.
    std::function<int(int stripNo)> stripPosition;
    // The recipe editor redraws a head's strip picture before its fields are read (optional).
    std::function<void(int head)> redrawStrip;
    // Current default tolerance choices, used for every field before the row is read.
    int defaultPrealarm = 0;
    int defaultAlarm = 0;

    // Loads the row; any refusal leaves the recipe partly filled, as far as it got.
    Result load(const QSqlRecord &row, JobRecipe &job) const;
};

} // namespace tintor
