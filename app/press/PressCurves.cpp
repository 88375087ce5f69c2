/*
 * Holds the three characteristic curves of the table Params twice: as chart series sorted by
 * density, and as text grids for editing. load reads every row into per-quantity lists, sorts them
 * and fills the series and grids together. save validates one grid, replaces that quantity's rows
 * in the database and rebuilds its series from the grid. wholeInRange decides what a cell or a
 * stored value may hold.
 */
#include "PressCurves.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <optional>

namespace tintor
{

namespace
{

std::optional<int> wholeInRange(const QString &text)
{
    // At most nine digits keep toInt from overflowing an int, and an empty or blank text never
    // matches.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < -CurveGrid::Limit || value > CurveGrid::Limit)
        return std::nullopt;
    return value;
}

void sortByDensity(QList<CurvePoint> &points)
{
    // Stable, so points of equal density keep the order they were read or entered in.
    std::stable_sort(points.begin(), points.end(),
        [](const CurvePoint &a, const CurvePoint &b) { return a.dens < b.dens; });
}

} // namespace

void CurveGrid::setCell(int index, int column, const QString &text)
{
    if (index < 0 || index >= rowCount())
        return;
    (column == 1 ? rows_[size_t(index)].dens : rows_[size_t(index)].pos) = text;
}

void CurveGrid::fill(const QList<CurvePoint> &points)
{
    rows_.assign(size_t(std::max<qsizetype>(1, points.size())), Row {});
    // A curve of at most one point has one data row, which shows its lowest point.
    for (int i = 0; i < rowCount() && i < points.size(); ++i)
        rows_[size_t(i)] = { QString::number(points[i].dens), QString::number(points[i].pos) };
}

void CurveGrid::addRow(int selected)
{
    // Clamping makes a selection of -1 insert at the top and a selection on the last row append:
    // with three rows, selected 2 gives position 3, the end.
    const int at = std::clamp(selected + 1, 0, rowCount());
    rows_.insert(rows_.begin() + at, Row {});
}

bool CurveGrid::removeRow(int selected)
{
    if (rowCount() <= 1 || selected < 0 || selected >= rowCount())
        return false;
    rows_.erase(rows_.begin() + selected);
    return true;
}

bool CurveGrid::validate()
{
    bool all = true;
    for (Row &row : rows_) {
        // Both flags are set before they join `all`, so every cell is marked even after the first
        // invalid one.
        row.densValid = wholeInRange(row.dens.trimmed()).has_value();
        row.posValid = wholeInRange(row.pos.trimmed()).has_value();
        all = all && row.densValid && row.posValid;
    }
    return all;
}

QList<CurvePoint> CurveGrid::points() const
{
    QList<CurvePoint> points;
    // Cells that do not parse become 0, which is why the result is meaningful only after
    // validate().
    for (const Row &row : rows_)
        points.append(
            { wholeInRange(row.dens.trimmed()).value_or(0), wholeInRange(row.pos.trimmed()).value_or(0) });
    return points;
}

bool PressCurves::load(QSqlDatabase db, QString &error, QStringList *refused)
{
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(QStringLiteral("select nr,Dens,Pos from Params"))) {
        error = db.isOpen() ? query.lastError().text() : QStringLiteral("the data database is not open");
        return false;
    }
    std::array<QList<CurvePoint>, Quantities> loaded;
    while (query.next()) {
        const int nr = query.value(0).toInt();
        if (nr < 1 || nr > Quantities)
            continue;
        const std::optional<int> dens = wholeInRange(query.value(1).toString());
        const std::optional<int> pos = wholeInRange(query.value(2).toString());
        if (!dens || !pos) {
            if (refused)
                refused->append(QStringLiteral("nr %1, Dens %2, Pos %3")
                                    .arg(nr)
                                    .arg(query.value(1).toString(), query.value(2).toString()));
            continue;
        }
        loaded[size_t(nr - 1)].append({ *dens, *pos });
    }
    // Series and grids are replaced only after the query was read, so a load that fails earlier
    // leaves the previous curves.
    for (int q = 1; q <= Quantities; ++q) {
        QList<CurvePoint> &points = loaded[size_t(q - 1)];
        sortByDensity(points);
        // A curve of at most one point gets (0, 0) beside it; its grid keeps one data row.
        if (points.size() <= 1) {
            // Example: a single stored point (50, 10) becomes the series (0, 0), (50, 10) while
            // the grid shows only the lowest point, (0, 0); an empty curve becomes the single
            // point (0, 0).
            points.append({ 0, 0 });
            sortByDensity(points);
            grids_[size_t(q - 1)].fill(points.mid(0, 1));
        } else {
            grids_[size_t(q - 1)].fill(points);
        }
        series_[size_t(q - 1)] = points;
    }
    return true;
}

PressCurves::SaveResult PressCurves::save(QSqlDatabase db, int quantity, QString &error)
{
    CurveGrid &grid = grids_[size_t(quantity - 1)];
    // Invalid cells return before the database is touched.
    if (!grid.validate())
        return SaveResult::InvalidCells;
    if (!db.isOpen()) {
        error = QStringLiteral("the data database is not open");
        return SaveResult::Failed;
    }
    const QList<CurvePoint> points = grid.points();
    // If the driver cannot start a transaction, the statements still run one by one and nothing is
    // rolled back.
    const bool transaction = db.transaction();
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("delete from Params where nr=?"));
    remove.addBindValue(quantity);
    bool ok = remove.exec();
    if (!ok)
        error = remove.lastError().text();
    for (const CurvePoint &point : points) {
        if (!ok)
            break;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into Params (nr,Dens,Pos) values (?,?,?)"));
        insert.addBindValue(quantity);
        insert.addBindValue(point.dens);
        insert.addBindValue(point.pos);
        ok = insert.exec();
        if (!ok)
            error = insert.lastError().text();
    }
    if (transaction) {
        if (ok && !db.commit()) {
            ok = false;
            error = db.lastError().text();
        }
        if (!ok)
            db.rollback();
    }
    if (!ok)
        return SaveResult::Failed;
    // The grid keeps the order the rows were entered in; only the chart series is sorted by
    // density.
    QList<CurvePoint> series = points;
    sortByDensity(series);
    series_[size_t(quantity - 1)] = series;
    return SaveResult::Saved;
}

} // namespace tintor
