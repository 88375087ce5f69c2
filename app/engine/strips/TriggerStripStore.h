#pragma once

#include "StripGridModel.h"
#include "StripTables.h"
#include "TriggerGridModel.h"

#include <QObject>
#include <QSqlDatabase>
#include <optional>
#include <vector>

namespace tintor
{

// The trigger table "Trigdef" and the strip table "Strip" of the data database: loading them into
// the engine's in-memory copies, and the reads and writes of the service window's grids.
class TriggerStripStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int TriggersFailedMessage = 227;
    static constexpr int StripsFailedMessage = 228;
    static constexpr int MaxStrips = 100;

    explicit TriggerStripStore(QSqlDatabase db, QObject *parent = nullptr);

    // "select * from trigdef" and "select * from strip" into the in-memory tables, in table order.
    // A strip's trigger numbers that are not numbers become 0; at most 100 strips. False after a
    // failure (message 227 for the triggers, 228 for the strips).
    bool LoadStripTables(StripTables &tables);

    // Trigger grid: the stored records, replacing them all (in one transaction, every record
    // enabled), and deleting the record at a table position.
    std::optional<std::vector<TriggerGridModel::Values>> triggerRecords() const;
    bool replaceTriggerRecords(const std::vector<TriggerGridModel::Values> &records);
    bool deleteTriggerAt(int position);
    // Trigger numbers of the enabled triggers, ascending (the strip grid's lookup list).
    std::vector<int> enabledTriggerNumbers() const;

    // Strip grid: the stored rows and replacing them all in one transaction.
    std::optional<std::vector<StripGridModel::Row>> stripRows() const;
    bool replaceStripRows(const std::vector<StripGridModel::Row> &rows);

signals:
    // A failed read or write: its language message number and the database's own text.
    void failureReported(int message, const QString &detail);

private:
    QSqlDatabase db_;
    void failed(int message, const QString &detail);
};

} // namespace tintor
