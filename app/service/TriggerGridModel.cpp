/*
 * Edits the trigger table as text cells, so that a wrong entry can stay in the grid and be marked.
 * load turns the stored records into display text, converting lengths to mil when inch_ is set,
 * and recordsToSave runs validate and turns the cells back into stored values. tableRecords_
 * counts the leading rows that came from the table, which tells remove whether a removed row
 * existed in storage. red_ holds one bad flag per cell and is kept in step with rows_.
 */
#include "TriggerGridModel.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tintor
{

namespace
{

std::optional<double> parseDecimal(const QString &text)
{
    bool ok = false;
    // The system locale is tried first and the C locale after it, so "12,5" under a comma locale
    // and "12.5" are both read.
    double v = QLocale::system().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> parseWhole(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<int> roundToInt(double v)
{
    // Rounds to the nearest integer under the default rounding mode; values outside the int range
    // give no result instead of overflowing on the cast.
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

QStringList TriggerGridModel::headers() const
{
    // The unit goes on a second header line; validate uses only the text before the \r.
    const QString unit = inch_ ? QStringLiteral("\r\nmil") : QStringLiteral("\r\n1/100 mm");
    QStringList h { QStringLiteral("Trigger no."), QStringLiteral("Patch Count") };
    for (int d = 1; d <= 5; ++d)
        h.append(QStringLiteral("Dist. %1").arg(d) + unit);
    h.append(QStringLiteral("Patch Length") + unit);
    h.append(QStringLiteral("Delay") + unit);
    return h;
}

int TriggerGridModel::toDisplay(int stored, bool inch)
{
    // Lengths are stored in 1/100 mm; for mil they are divided by 2.54, e.g. 254 gives 100.
    return inch ? static_cast<int>(std::nearbyint(stored / 2.54)) : stored;
}

std::optional<int> TriggerGridModel::toStored(const QString &text, bool inch)
{
    const std::optional<double> v = parseDecimal(text.trimmed());
    if (!v)
        return std::nullopt;
    // The reverse of toDisplay: 100 mil gives 254.
    return roundToInt(inch ? *v * 2.54 : *v);
}

void TriggerGridModel::load(const std::vector<Values> &records)
{
    rows_.clear();
    for (const Values &r : records) {
        Cells c;
        c[0] = QString::number(r[0]);
        c[1] = QString::number(r[1]);
        for (int col = 2; col < Columns; ++col)
            c[col] = QString::number(toDisplay(r[col], inch_));
        rows_.push_back(c);
    }
    // Only these first rows exist in the table; rows added later are grid-only until saved.
    tableRecords_ = static_cast<int>(records.size());
    if (rows_.empty())
        rows_.push_back(Cells {});
    red_.assign(rows_.size(), {});
    modified_ = false;
}

void TriggerGridModel::setCell(int row, int column, const QString &text)
{
    rows_[row][column] = text;
    // Any edit marks the grid modified; only load clears the flag.
    modified_ = true;
}

std::optional<int> TriggerGridModel::add()
{
    // Adding is refused once the grid holds MaxGridRows rows.
    if (rowCount() + 1 > MaxGridRows)
        return std::nullopt;
    rows_.push_back(Cells {});
    red_.push_back({});
    return rowCount() - 1;
}

std::optional<int> TriggerGridModel::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    rows_.erase(rows_.begin() + row);
    red_.erase(red_.begin() + row);
    // A grid-only row gives no index, so the caller only deletes rows that exist in the table.
    if (row >= tableRecords_)
        return std::nullopt;
    --tableRecords_;
    return row;
}

std::optional<int> TriggerGridModel::triggerNo(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return parseWhole(rows_[row][0].trimmed());
}

bool TriggerGridModel::validate()
{
    problem_.clear();
    bool valid = true;
    const QStringList titles = headers();
    const auto title = [&titles](int column) { return titles[column].section(QLatin1Char('\r'), 0, 0); };
    const auto note = [this](int row, const QString &what) {
        // Only the first problem found is kept, but every cell is still checked so that all bad
        // cells get marked red.
        if (problem_.isEmpty())
            problem_ = QStringLiteral("Row %1: %2").arg(row + 1).arg(what);
    };
    std::vector<int> seen;
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < Columns; ++c) {
            const QString text = rows_[r][c].trimmed();
            // Cells are trimmed in place, so recordsToSave parses the same text that was checked
            // here.
            rows_[r][c] = text;
            bool bad = text.isEmpty();
            if (bad) {
                note(r, QStringLiteral("\"%1\" is empty.").arg(title(c)));
            } else if (c < 2) {
                // Trigger number and patch count go into the table as they are: whole numbers in
                // their ranges, or the save would store what no head can be armed with.
                const std::optional<int> v = parseWhole(text);
                const int high = c == 0 ? MaxTriggerNo : MaxPatchCount;
                bad = !v || *v < 1 || *v > high;
                if (bad)
                    note(r,
                        QStringLiteral("\"%1\" must be a whole number from 1 to %2.")
                            .arg(title(c))
                            .arg(high));
                else if (c == 0 && std::find(seen.begin(), seen.end(), *v) != seen.end()) {
                    bad = true;
                    note(r, QStringLiteral("trigger %1 is listed twice.").arg(*v));
                } else if (c == 0 && *v != r + 1) {
                    // A strip's trigger number is the place of its definition in the table.
                    bad = true;
                    note(r,
                        QStringLiteral("\"%1\" must be %2: the triggers are numbered 1, 2, 3 ... in the "
                                       "order of the rows.")
                            .arg(title(c))
                            .arg(r + 1));
                    // A number in the wrong order is still recorded, so a later repeat of it is
                    // reported as a duplicate.
                    seen.push_back(*v);
                } else if (c == 0) {
                    seen.push_back(*v);
                }
            } else {
                const std::optional<int> v = toStored(text, inch_);
                // The range is checked in stored units, while the message gives the limit in the
                // display unit.
                bad = !v || *v < 0 || *v > MaxLength;
                if (bad)
                    note(r,
                        QStringLiteral("\"%1\" must be a number from 0 to %2.")
                            .arg(title(c))
                            .arg(toDisplay(MaxLength, inch_)));
            }
            red_[r][c] = bad;
            valid = valid && !bad;
        }
    }
    return valid;
}

std::optional<std::vector<TriggerGridModel::Values>> TriggerGridModel::recordsToSave()
{
    if (!validate())
        return std::nullopt;
    std::vector<Values> out;
    out.reserve(rows_.size());
    for (const Cells &c : rows_) {
        Values v {};
        // validate has just accepted every cell of the grid, so each parse here yields a value.
        v[0] = *parseWhole(c[0]);
        v[1] = *parseWhole(c[1]);
        for (int col = 2; col < Columns; ++col)
            v[col] = *toStored(c[col], inch_);
        out.push_back(v);
    }
    return out;
}

} // namespace tintor
