/*
 * Builds the rows of the job's CSV file from the log data, taking each grid's header and rows only
 * where a key column holds text: column 1 for the measures, column 0 for the events, alarms and
 * settings.
 */
#include "JobLogData.h"

namespace tintor
{

namespace
{

void appendRows(QList<QStringList> &out, const LogGrid &grid, int keyColumn)
{
    const auto keep = [keyColumn](const QStringList &row) {
        // A row too short to reach the key column is dropped like one whose key cell is empty.
        return keyColumn < row.size() && !row.at(keyColumn).isEmpty();
    };
    if (keep(grid.header))
        out.append(grid.header);
    for (const QStringList &row : grid.rows)
        if (keep(row))
            out.append(row);
}

} // namespace

QList<QStringList> CsvRows(const JobLogData &data)
{
    QList<QStringList> rows;
    appendRows(rows, data.measures, 1);
    appendRows(rows, data.events, 0);
    appendRows(rows, data.alarms, 0);
    appendRows(rows, data.settings, 0);
    return rows;
}

} // namespace tintor
