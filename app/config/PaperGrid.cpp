/*
 * Keeps the substrate grid as rows of five strings and checks, loads and saves them against the
 * Paper table. Column 0 is renumbered from 1 after every change made through setCell and setRows,
 * so it always matches the row position. validate computes a per-cell colour and a single message
 * number. load and save move only the data columns 1 to 4, and save keeps only rows whose name
 * column is non-blank.
 */
#include "PaperGrid.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace tintor
{

namespace
{

// Whitespace around the text is ignored: " 12 " gives 12, while "", "1.5" or "12a" give nothing.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A row counts only when its name column holds something besides blanks; uncounted rows are
// skipped by validate, save and paperNames.
bool counted(const PaperGrid::Row &row)
{
    return !row[1].trimmed().isEmpty();
}

} // namespace

QString PaperGrid::cell(int row, int column) const
{
    // Out-of-range cells read as an empty string rather than failing.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns)
        return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void PaperGrid::setCell(int row, int column, const QString &text)
{
    // Column 0 is never written here, so the row number cannot be overwritten by an edit.
    if (row < 0 || column < 1 || column >= columns)
        return;
    // Writing past the end appends empty rows: setCell(3, 1, "x") on a one-row grid adds rows 1, 2
    // and 3.
    while (rowCount() <= row)
        rows_.push_back(Row {});
    rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
    renumber();
}

void PaperGrid::setRows(std::vector<Row> rows)
{
    rows_ = std::move(rows);
    renumber();
}

void PaperGrid::clearRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Only the data columns are emptied; the row stays in the grid with its number.
    for (int column = 1; column < columns; ++column)
        rows_[static_cast<size_t>(row)][static_cast<size_t>(column)].clear();
}

void PaperGrid::leaveRow(int row)
{
    if (row >= 0 && row < rowCount() && !counted(rows_[static_cast<size_t>(row)]))
        clearRow(row);
}

void PaperGrid::renumber()
{
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i][0] = QString::number(i + 1);
}

PaperGrid::Validation PaperGrid::validate() const
{
    Validation result;
    // Every cell starts valid, so uncounted rows and the name and number columns always stay
    // white.
    result.cellValid.assign(rows_.size(), { true, true, true, true, true });
    bool allValidSoFar = true;
    bool notSmaller = false;
    bool alarmOutside = false;
    bool averageOutside = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row &row = rows_[i];
        if (!counted(row))
            continue;
        auto &cells = result.cellValid[i];
        const std::optional<int> alarm = wholeNumber(row[2]);
        const std::optional<int> prealarm = wholeNumber(row[3]);
        const std::optional<int> average = wholeNumber(row[4]);
        // Alarm must be a whole number from 1 to 15, pre-alarm any whole number, average from 3 to
        // 8.
        cells[2] = alarm && *alarm >= 1 && *alarm <= 15;
        cells[3] = prealarm.has_value();
        cells[4] = average && *average >= 3 && *average <= 8;
        // These flags are raised only for a number outside its range; a text that is not a number
        // just turns its cell red and, on its own, leaves the message at 0.
        alarmOutside = alarmOutside || (alarm && !cells[2]);
        averageOutside = averageOutside || (average && !cells[4]);
        // Once any counted row has a red cell this stays false for the rest of the grid, so the
        // order rule is checked only up to the first invalid row. It also guarantees that alarm
        // and pre-alarm both hold values before they are dereferenced below.
        allValidSoFar = allValidSoFar && cells[2] && cells[3] && cells[4];
        // Alarm must be smaller than pre-alarm: alarm 5 with pre-alarm 5 turns the alarm cell red
        // and selects message 98; alarm 4 with pre-alarm 6 passes.
        if (allValidSoFar && *alarm >= *prealarm) {
            cells[2] = false;
            allValidSoFar = false;
            notSmaller = true;
        }
        result.valid = result.valid && cells[2] && cells[3] && cells[4];
    }
    // One message, the first of the list that applies.
    result.message = notSmaller ? 98 : alarmOutside ? 104 : averageOutside ? 105 : 0;
    return result;
}

bool PaperGrid::load(QSqlDatabase db, QString *error)
{
    QSqlQuery query(db);
    // The query's columns 0 to 3 fill grid columns 1 to 4, which is why column - 1 is used below.
    query.prepare(QStringLiteral("select Paper,Alarm,Prealarm,AvCount from Paper"));
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    std::vector<Row> rows;
    while (query.next()) {
        Row row;
        for (int column = 1; column < columns; ++column)
            row[static_cast<size_t>(column)]
                = query.value(column - 1).isNull() ? QString() : query.value(column - 1).toString();
        rows.push_back(row);
    }
    setRows(std::move(rows));
    return true;
}

bool PaperGrid::save(QSqlDatabase db, QString *error)
{
    // When the driver cannot open a transaction the statements still run, only without a rollback.
    const bool transaction = db.transaction();
    QSqlQuery clear(db);
    // All old rows are deleted first; if that fails, no insert is tried, but the counted rows are
    // still collected so the loop keeps its shape.
    bool ok = clear.exec(QStringLiteral("delete from Paper"));
    QString failure = ok ? QString() : clear.lastError().text();
    std::vector<Row> kept;
    for (const Row &row : rows_) {
        if (!counted(row))
            continue;
        kept.push_back(row);
        if (!ok)
            continue;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into Paper (Paper,Alarm,Prealarm,AvCount) values (?,?,?,?)"));
        // The name is stored trimmed; each number column is bound as an integer, or as NULL when
        // its text is not a whole number.
        insert.addBindValue(row[1].trimmed());
        for (int column = 2; column <= 4; ++column) {
            const std::optional<int> n = wholeNumber(row[static_cast<size_t>(column)]);
            insert.addBindValue(n ? QVariant(*n) : QVariant());
        }
        if (!insert.exec()) {
            ok = false;
            failure = insert.lastError().text();
        }
    }
    // Commit only when every statement succeeded; any failure rolls back so the table keeps its
    // old rows.
    if (transaction) {
        if (ok)
            ok = db.commit();
        else
            db.rollback();
    }
    if (!ok) {
        if (error)
            *error = failure.isEmpty() ? db.lastError().text() : failure;
        return false;
    }
    // Only after a successful save does the grid drop its uncounted rows and renumber, so a failed
    // save leaves the screen as the user left it.
    setRows(std::move(kept));
    return true;
}

QStringList PaperGrid::paperNames() const
{
    QStringList names;
    // Names are compared after trimming and with case, so "Art" and "art" both appear.
    for (const Row &row : rows_)
        if (counted(row) && !names.contains(row[1].trimmed()))
            names.append(row[1].trimmed());
    return names;
}

} // namespace tintor
