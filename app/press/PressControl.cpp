/*
 * Holds the press monitor: a grid of text cells, one row per colour unit from 1, whose value and
 * difference columns are filled by ReportPressValue. It also keeps per-head and per-unit histories
 * of the reported values. Reports and cell selections rebuild the chart view for the selected cell
 * and emit changed. Settings supply the correction parameters, curves are loaded and saved through
 * PressCurves with the outcome passed to the optional callbacks, and FreeControlSeries drops the
 * histories.
 */
#include "PressControl.h"

#include "SerialPressOutput.h"
#include "Settings.h"
#include "WallClock.h"

#include <QRegularExpression>

namespace tintor
{

PressControl::PressControl(InkControlPeers &peers, const WallClock &clock, QObject *parent)
    : QObject(parent)
    , peers_(peers)
    , clock_(clock)
{
}

void PressControl::applySettings(const Settings &settings)
{
    const auto number = [&settings](const char *control) {
        const QString name = QLatin1String(control);
        bool ok = false;
        // A stored value that is not an integer falls back to the built-in default of that field.
        const int value = settings.editFieldOrDefault(name).trimmed().toInt(&ok);
        return ok ? value : Settings::editFieldDefault(name).toInt();
    };
    params_.sendTime = effectiveSendTime(number("eSendTime"));
    params_.aniloxDelta = number("eAniloxDelta");
    params_.cylinderDelta = number("eCylinderDelta");
    params_.viscMin = number("eViscMin");
    params_.viscMax = number("eViscMax");
    params_.viscDelta = number("eViscDelta");
}

const PressControl::Cell &PressControl::cell(int row, int column) const
{
    // Cells out of range read as one shared empty cell, so callers need no bounds check; rows
    // count from 1 and columns from 0.
    static const Cell none;
    if (row < 1 || row > MonitorRows || column < 0 || column >= MonitorColumns)
        return none;
    return grid_[size_t(row - 1)][size_t(column)];
}

// There is no bounds check here, so callers must test row and column first.
PressControl::Cell &PressControl::cellRef(int row, int column)
{
    return grid_[size_t(row - 1)][size_t(column)];
}

void PressControl::setCellText(int row, int column, const QString &text)
{
    if (row < 1 || row > MonitorRows || column < 0 || column >= MonitorColumns)
        return;
    cellRef(row, column).text = text;
}

QStringList PressControl::monitorHeaders()
{
    return { QStringLiteral("No."), QStringLiteral("Left"), QStringLiteral("Anilox Left"),
        QStringLiteral("Diff."), QStringLiteral("Cylinder Left"), QStringLiteral("Diff."),
        QStringLiteral("Right"), QStringLiteral("Anilox Right"), QStringLiteral("Diff."),
        QStringLiteral("Cylinder Right"), QStringLiteral("Diff."), QStringLiteral("Viscosity"),
        QStringLiteral("Diff.") };
}

// Gives the difference column in the order of monitorHeaders: quantity 1 gives 3 on the left or 8
// on the right, 2 gives 5 or 10, and any other quantity 12. Any side other than 2 counts as left.
int PressControl::DiffColumn(int quantity, int side)
{
    switch (quantity) {
    case 1:
        return side == 2 ? 8 : 3;
    case 2:
        return side == 2 ? 10 : 5;
    default:
        return 12;
    }
}

bool PressControl::wholeNumber(const QString &text, int &value)
{
    // At most nine digits, so toInt cannot overflow; empty text and decimals fail and leave value
    // unchanged.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!pattern.match(text.trimmed()).hasMatch())
        return false;
    value = text.trimmed().toInt();
    return true;
}

std::optional<std::pair<int, int>> PressControl::ResolveUnitHead(int unit, int side) const
{
    if (side != 1 && side != 2)
        return std::nullopt;
    int head = side;
    int field = peers_.sysfield(unit, side);
    // A side without a field falls over to the other head when there are two: unit 3 on side 1
    // with no field there uses head 2.
    if (field == 0 && peers_.headCount() > 1) {
        head = 3 - side;
        field = peers_.sysfield(unit, head);
    }
    if (field == 0)
        return std::nullopt;
    return std::pair { head, field };
}

void PressControl::ReportPressValue(int q, int d, int v, int u)
{
    if (u < 1 || u > peers_.colourUnits() || u > Units || q < 1 || q > 3)
        return;
    const std::optional<std::pair<int, int>> resolved = ResolveUnitHead(u, d);
    if (!resolved)
        return;
    const auto [head, field] = *resolved;
    if (!peers_.hasDensity(field, head))
        return;
    // The monitor grid has rows for units 1 to 10 only: the values of the units beyond it have
    // no cell to keep the last value in and are dropped.
    if (u > MonitorRows)
        return;
    const int diffColumn = q == 3 ? 12 : DiffColumn(q, d);
    const int valueColumn = diffColumn - 1;
    Cell &value = cellRef(u, valueColumn);
    Cell &diff = cellRef(u, diffColumn);
    // With a previous value the difference is recomputed, so 120 followed by 135 gives 15. A
    // previous text that is not a whole number drops the whole report.
    if (!value.text.isEmpty()) {
        int previous = 0;
        if (!wholeNumber(value.text, previous))
            return;
        diff.text = QString::number(v - previous);
    }
    value.text = QString::number(v);
    diff.amber = false;
    int difference = 0;
    // A value enters its history only when the difference cell holds a whole number. When both
    // cells were empty the difference stays empty, so a unit's first value is only shown.
    if (wholeNumber(diff.text, difference)) {
        const HistoryPoint point { clock_.now(), v };
        // Anilox and cylinder histories are kept per resolved head, which may differ from the
        // reported side; viscosity is kept per unit only.
        if (q == 1)
            anilox_[size_t(head - 1)][size_t(u - 1)].append(point);
        else if (q == 2)
            cylinder_[size_t(head - 1)][size_t(u - 1)].append(point);
        else
            viscosity_[size_t(u - 1)].append(point);
    }
    RefreshChart(selectedColumn_, selectedRow_);
}

void PressControl::selectCell(int column, int row)
{
    selectedColumn_ = column;
    selectedRow_ = row;
    RefreshChart(column, row);
}

void PressControl::RefreshChart(int c, int r)
{
    MonitorView view;
    if (r >= 1 && r <= peers_.colourUnits() && r <= Units) {
        // Columns 6 and above belong to the right head, and the rest to the left.
        const int s = c > 5 ? 2 : 1;
        if (peers_.sysfield(r, s) != 0 || peers_.headCount() == 1 || peers_.sysfield(r, 3 - s) != 0) {
            view.shown = true;
            view.anilox = anilox_[size_t(s - 1)][size_t(r - 1)];
            view.cylinder = cylinder_[size_t(s - 1)][size_t(r - 1)];
            view.viscosity = viscosity_[size_t(r - 1)];
            // The colour of the row's "Left" or "Right" cell, which nothing sets: white.
            view.colour = Qt::white;
        }
    }
    // A row that is not shown still replaces the view, which clears the chart.
    monitor_ = view;
    emit changed();
}

void PressControl::setColourItem(int item, bool on, int curvePage)
{
    if (item < 1 || item > ColourItems)
        return;
    colours_[size_t(item - 1)] = on;
    // With a curve page from 1 to 3, every unit's learned flag on that page is recomputed from the
    // colour items; units past ColourItems become inactive.
    if (curvePage >= 1 && curvePage <= 3)
        for (int u = 1; u <= Units; ++u)
            learnedActive_[size_t(curvePage - 1)][size_t(u - 1)]
                = u <= ColourItems && colours_[size_t(u - 1)];
    emit changed();
}

void PressControl::InkControlTick(int head, int repeatCounter)
{
    if (head != 1 && head != 2)
        return;
    const int q = params_.currentQuantity;
    if (q < 1 || q > 3)
        return;
    // Runs only after more than the minimum interval: with the last correction at 10 and a minimum
    // of 5, 15 is skipped and 16 is recorded.
    if (repeatCounter - params_.lastCorrection <= params_.minInterval[size_t(q - 1)])
        return;
    // The correction cycle proposes nothing yet: it only notes when it ran.
    params_.lastCorrection = repeatCounter;
}

bool PressControl::LoadCurves(QSqlDatabase db)
{
    QString error;
    QStringList refused;
    const bool ok = curves_.load(db, error, &refused);
    for (const QString &row : refused)
        if (logLine)
            logLine(QStringLiteral("Params: a curve point out of range is refused (%1)").arg(row));
    // Refused points are only logged; changed is emitted whether or not loading worked.
    if (!ok && failed)
        failed(242, error);
    emit changed();
    return ok;
}

bool PressControl::SaveCurve(QSqlDatabase db, int quantity)
{
    QString error;
    switch (curves_.save(db, quantity, error)) {
    case PressCurves::SaveResult::Saved:
        emit changed();
        return true;
    // Invalid cells call invalid rather than failed; only a failed save reports its error text.
    case PressCurves::SaveResult::InvalidCells:
        emit changed();
        if (invalid)
            invalid();
        return false;
    case PressCurves::SaveResult::Failed:
        break;
    }
    if (failed)
        failed(243, error);
    return false;
}

void PressControl::FreeControlSeries()
{
    for (auto &side : anilox_)
        for (History &h : side)
            h.clear();
    for (auto &side : cylinder_)
        for (History &h : side)
            h.clear();
    for (History &h : viscosity_)
        h.clear();
    // The grid cells keep their texts, and no changed is emitted here.
    monitor_ = {};
}

} // namespace tintor
