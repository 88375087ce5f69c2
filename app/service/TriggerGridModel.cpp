#include "TriggerGridModel.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace tintor
{

namespace
{

std::optional<double> parseDecimal(const QString &text)
{
    bool ok = false;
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
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

QStringList TriggerGridModel::headers() const
{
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
    return inch ? static_cast<int>(std::nearbyint(stored / 2.54)) : stored;
}

std::optional<int> TriggerGridModel::toStored(const QString &text, bool inch)
{
    const std::optional<double> v = parseDecimal(text.trimmed());
    if (!v)
        return std::nullopt;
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
    tableRecords_ = static_cast<int>(records.size());
    if (rows_.empty())
        rows_.push_back(Cells {});
    red_.assign(rows_.size(), {});
    modified_ = false;
}

void TriggerGridModel::setCell(int row, int column, const QString &text)
{
    rows_[row][column] = text;
    modified_ = true;
}

std::optional<int> TriggerGridModel::add()
{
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
    if (row >= tableRecords_)
        return std::nullopt;
    --tableRecords_;
    return row;
}

bool TriggerGridModel::validate()
{
    bool valid = true;
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < Columns; ++c) {
            const QString text = rows_[r][c].trimmed();
            rows_[r][c] = text;
            bool bad = text.isEmpty();
            // Trigger number and patch count go into the table as they are: they must be whole
            // numbers, or the save would stop half-way.
            if (!bad && c < 2)
                bad = !parseWhole(text);
            if (!bad && c >= 2)
                bad = !toStored(text, inch_);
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
        v[0] = *parseWhole(c[0]);
        v[1] = *parseWhole(c[1]);
        for (int col = 2; col < Columns; ++col)
            v[col] = *toStored(c[col], inch_);
        out.push_back(v);
    }
    return out;
}

} // namespace tintor
