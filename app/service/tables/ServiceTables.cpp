/*
 * Mediates between the service window's strip and trigger grids and the store behind them. Strip
 * edits and deletions of stored triggers are applied to a copy of the grid model, and the copy
 * replaces the grid only after the store has taken the change, so a refused or failed save leaves
 * the grid unchanged. problem_ is cleared at the start of each action and set when it fails. After
 * any change to the trigger table the strip grid is given the store's current enabled trigger
 * numbers.
 */
#include "ServiceTables.h"

#include "TriggerStripStore.h"

namespace tintor
{

ServiceTables::ServiceTables(TriggerStripStore &store, bool inchUnit)
    : store_(store)
{
    triggers_.setInchUnit(inchUnit);
}

void ServiceTables::setInchUnit(bool inch)
{
    triggers_.setInchUnit(inch);
}

bool ServiceTables::load()
{
    problem_.clear();
    const auto records = store_.triggerRecords();
    const auto rows = store_.stripRows();
    // Both grids are loaded even when a table cannot be read, the unreadable one as empty, so no
    // stale rows are shown beside the error.
    triggers_.load(records ? *records : std::vector<TriggerGridModel::Values> {});
    strips_.load(rows ? *rows : std::vector<StripGridModel::Row> {});
    strips_.setEnabledTriggers(store_.enabledTriggerNumbers());
    if (!records || !rows) {
        problem_ = QStringLiteral("The strip and trigger tables cannot be read.");
        return false;
    }
    return true;
}

bool ServiceTables::saveTriggers()
{
    problem_.clear();
    // recordsToSave gives nothing when the grid breaks a trigger rule; the model's own problem
    // text is passed on.
    const auto records = triggers_.recordsToSave();
    if (!records) {
        problem_ = triggers_.problem();
        return false;
    }
    if (!store_.replaceTriggerRecords(*records)) {
        problem_ = QStringLiteral("The trigger table was not changed.");
        return false;
    }
    // The grid is reloaded from exactly the records stored, then the strips learn the new set of
    // enabled triggers.
    triggers_.load(*records);
    strips_.setEnabledTriggers(store_.enabledTriggerNumbers());
    return true;
}

QString ServiceTables::deleteQuestion(const QString &message22, int row) const
{
    // A row without a trigger number gets the plain message.
    const std::optional<int> number = triggers_.triggerNo(row);
    const QStringList users = number ? strips_.stripsUsing(*number) : QStringList();
    if (users.isEmpty())
        return message22;
    return message22
        + QStringLiteral("\n\nTrigger %1 is measured by strip(s): %2.")
              .arg(*number)
              .arg(users.join(QStringLiteral(", ")));
}

bool ServiceTables::mayDeleteTrigger(int row)
{
    problem_.clear();
    const int stored = triggers_.storedRows();
    // Allowed: the last stored row, and any row past the stored ones. Refused with a problem: an
    // earlier stored row. A row outside the grid returns false with no problem. With 5 stored
    // triggers, row 4 (no. 5) and an unsaved row 6 may go; row 2 is refused, naming trigger 5 and
    // row 3.
    if (row < 0 || row >= triggers_.rowCount() || row >= stored || row == stored - 1)
        return row >= 0 && row < triggers_.rowCount();
    problem_ = QStringLiteral("Only the last trigger (no. %1) can be deleted: the triggers after row %2 "
                              "would take other numbers, and the strips would measure other triggers.")
                   .arg(stored)
                   .arg(row + 1);
    return false;
}

bool ServiceTables::deleteTrigger(int row)
{
    if (!mayDeleteTrigger(row))
        return false;
    // The record leaves the table first: a failed delete keeps the row in the grid.
    TriggerGridModel after = triggers_;
    // When remove gives no table position the store is not touched and only the grid changes.
    const std::optional<int> position = after.remove(row);
    if (position && !store_.deleteTriggerAt(*position)) {
        problem_ = QStringLiteral("The trigger was not deleted.");
        return false;
    }
    // modified is read from the grid before the copy replaces it; when there were no other unsaved
    // edits and a stored record went, the grid is reloaded from the table, otherwise the pending
    // edits are kept as they are.
    const bool modified = triggers_.modified();
    triggers_ = after;
    if (!modified && position) {
        // Nothing else was edited: the grid is what the table holds.
        const auto records = store_.triggerRecords();
        if (records)
            triggers_.load(*records);
    }
    strips_.setEnabledTriggers(store_.enabledTriggerNumbers());
    return true;
}

QStringList ServiceTables::stripHeaders()
{
    QStringList h { QStringLiteral("Strip No."), QStringLiteral("Strip Name") };
    // One header per trigger slot, from "1. Trigger" up to StripGridModel::Triggers, between the
    // name and Enabled columns.
    for (int t = 1; t <= StripGridModel::Triggers; ++t)
        h << QStringLiteral("%1. Trigger").arg(t);
    h << QStringLiteral("Enabled");
    return h;
}

QString ServiceTables::stripCell(int row, int column) const
{
    if (row < 0 || row >= strips_.rowCount())
        return {};
    const StripGridModel::Row &r = strips_.rows()[row];
    if (column == StripNoColumn)
        return QString::number(r.stripNo);
    if (column == StripNameColumn)
        return r.stripName;
    if (column == StripEnabledColumn)
        return r.enabled ? QStringLiteral("1") : QStringLiteral("0");
    // Trigger columns map to slots counted from 0: column 2 is slot 0; an empty slot (NoTrigger)
    // shows as an empty cell.
    const int t = column - FirstTriggerColumn;
    if (t < 0 || t >= StripGridModel::Triggers || r.trigger[t] == StripGridModel::NoTrigger)
        return {};
    return QString::number(r.trigger[t]);
}

bool ServiceTables::setStripCell(int row, int column, const QString &text)
{
    problem_.clear();
    if (row < 0 || row >= strips_.rowCount() || column < 0 || column >= StripColumns)
        return false;
    // Edits go to a copy; storeStrips puts it in place only when the row rules and the store
    // accept it.
    StripGridModel changed = strips_;
    const QString value = text.trimmed();
    // The text is parsed once; only the strip number and trigger columns use the result.
    bool ok = false;
    const int number = value.toInt(&ok);
    if (column == StripNoColumn) {
        if (!ok) {
            problem_ = QStringLiteral("\"Strip No.\" must be a whole number from 1 to %1.")
                           .arg(StripGridModel::MaxStripNo);
            return false;
        }
        changed.setStripNo(row, number);
    } else if (column == StripNameColumn) {
        // The name is taken as typed, not trimmed.
        changed.setName(row, text);
    } else if (column == StripEnabledColumn) {
        // The enabled flag is set by rewriting the row and reloading the whole row list into the
        // copy; any text other than "1" disables the strip.
        StripGridModel::Row r = changed.rows()[row];
        r.enabled = value == QLatin1String("1");
        std::vector<StripGridModel::Row> rows = changed.rows();
        rows[row] = r;
        changed.load(rows);
    } else if (value.isEmpty()) {
        changed.setTrigger(row, column - FirstTriggerColumn, StripGridModel::NoTrigger);
    } else if (!ok || !changed.setTrigger(row, column - FirstTriggerColumn, number)) {
        problem_ = QStringLiteral("Trigger %1 does not exist or is not enabled.").arg(value);
        return false;
    }
    return storeStrips(changed, row);
}

std::optional<int> ServiceTables::addStrip()
{
    problem_.clear();
    // A freeStripNo of 0 means no number is left even when the row count is below MaxStrips.
    if (strips_.rowCount() >= TriggerStripStore::MaxStrips || strips_.freeStripNo() == 0) {
        problem_ = QStringLiteral("The strip table holds %1 strips; none can be added.")
                       .arg(TriggerStripStore::MaxStrips);
        return std::nullopt;
    }
    StripGridModel changed = strips_;
    const int row = changed.add();
    if (!storeStrips(changed, row))
        return std::nullopt;
    return row;
}

bool ServiceTables::deleteStrip(int row)
{
    problem_.clear();
    StripGridModel changed = strips_;
    if (!changed.remove(row))
        return false;
    // -1: no row is checked by the row rules; only the store has to take the shorter table.
    return storeStrips(changed, -1);
}

bool ServiceTables::storeStrips(const StripGridModel &changed, int changedRow)
{
    if (const std::optional<QString> problem = changed.rowProblem(changedRow)) {
        problem_ = *problem;
        return false;
    }
    // The whole row list replaces the strip table in the store, not just the changed row.
    if (!store_.replaceStripRows(changed.rows())) {
        problem_ = QStringLiteral("The strip table was not changed.");
        return false;
    }
    strips_ = changed;
    return true;
}

} // namespace tintor
