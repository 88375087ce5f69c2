#pragma once

#include "PressCurves.h"
#include "PressSerialLines.h"
#include "ReadingConsumer.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tintor
{

class Settings;
class WallClock;

// What the ink control reads of the running job: the colour units, the heads, the field of a
// unit on a side (Sysfield) and whether a field has a measured density yet.
class InkControlPeers
{
public:
    virtual ~InkControlPeers() = default;
    virtual int colourUnits() const = 0;
    virtual int headCount() const = 0;
    virtual int sysfield(int unit, int side) const = 0; // 0: none
    virtual bool hasDensity(int field, int head) const = 0;
};

// The press-control parameters (TPrintPress), filled from the configuration.
struct PrintPressParams {
    int sendTime = 0; // ms, below 200 counts as 0
    int aniloxDelta = 20;
    int cylinderDelta = 20;
    int viscMin = 0;
    int viscMax = 255;
    int viscDelta = 20;
    int currentQuantity = 0; // 1 anilox, 2 cylinder, 3 viscosity; 0: no correction cycle
    bool bothSides = false;
    std::array<int, 3> minInterval {}; // repeats
    int lastCorrection = 0; // repeat counter of the last correction cycle
};

// The ink control behind "Tintor - Control": the values the press reports for anilox, cylinder and
// viscosity unit by unit and side by side (the monitor grid and its histories), the characteristic
// curves of Params, and the colour choice of the curve pages.
class PressControl : public QObject, public InkControl
{
    Q_OBJECT
public:
    static constexpr int Units = 16; // units with histories
    static constexpr int MonitorRows = 10; // units in the monitor grid
    static constexpr int MonitorColumns = 13;
    static constexpr int ColourItems = 8;

    struct Cell {
        QString text;
        bool amber = false; // a proposed correction; white otherwise
    };
    struct HistoryPoint {
        QDateTime at;
        int value = 0;
    };
    using History = QList<HistoryPoint>;
    // What the monitor chart shows.
    struct MonitorView {
        bool shown = false; // the three lines switched on; the chart silver otherwise
        History anilox;
        History cylinder;
        History viscosity;
        QColor colour = Qt::lightGray;
    };

    PressControl(InkControlPeers &peers, const WallClock &clock, QObject *parent = nullptr);

    PrintPressParams &params() { return params_; }
    // The send time, deltas and viscosity range from the configuration (a text that is not a whole
    // number counts as its default).
    void applySettings(const Settings &settings);
    PressCurves &curves() { return curves_; }

    // The monitor grid (rows 1 to 10, columns 0 to 12) and its headers.
    const Cell &cell(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    static QStringList monitorHeaders();
    static int DiffColumn(int quantity, int side);

    // (head, field) of a unit's side, or none.
    std::optional<std::pair<int, int>> ResolveUnitHead(int unit, int side) const;
    // One value reported by the press.
    void ReportPressValue(int quantity, int digit, int value, int unit);
    void reportPressValue(const PressValueReport &report)
    {
        ReportPressValue(report.kind, report.digit, report.value, report.colour);
    }

    const History &aniloxHistory(int side, int unit) const
    {
        return anilox_[size_t(side - 1)][size_t(unit - 1)];
    }
    const History &cylinderHistory(int side, int unit) const
    {
        return cylinder_[size_t(side - 1)][size_t(unit - 1)];
    }
    const History &viscosityHistory(int unit) const { return viscosity_[size_t(unit - 1)]; }

    // The selected cell of the monitor grid; selecting one shows its unit and side.
    void selectCell(int column, int row);
    int selectedColumn() const { return selectedColumn_; }
    int selectedRow() const { return selectedRow_; }
    void RefreshChart(int column, int row);
    const MonitorView &monitor() const { return monitor_; }

    // The colour groups of the three curve pages, kept identical; `curvePage` is the quantity of
    // the active curve page (0: another page).
    bool colourItem(int item) const { return colours_[size_t(item - 1)]; }
    void setColourItem(int item, bool on, int curvePage);
    bool learnedCurveActive(int quantity, int unit) const
    {
        return learnedActive_[size_t(quantity - 1)][size_t(unit - 1)];
    }

    // InkControl: after every production reading while the press is connected and not densities
    // only. The correction cycle runs only for a current quantity 1 to 3, which nothing sets yet.
    void InkControlTick(int head, int repeatCounter) override;

    // LoadCurves and SaveCurve with their failure rules: a failure reports language message 242
    // (load) or 243 (save) through `failed`; invalid cells report 251 through `invalid`.
    std::function<void(int message, const QString &detail)> failed;
    std::function<void()> invalid;
    std::function<void(const QString &line)> logLine;
    bool LoadCurves(QSqlDatabase db);
    bool SaveCurve(QSqlDatabase db, int quantity);

    // FreeControlSeries: every history emptied (program close).
    void FreeControlSeries();

signals:
    // The monitor grid, its chart or the curves changed.
    void changed();

private:
    Cell &cellRef(int row, int column);
    static bool wholeNumber(const QString &text, int &value);

    InkControlPeers &peers_;
    const WallClock &clock_;
    PrintPressParams params_;
    PressCurves curves_;
    std::array<std::array<Cell, MonitorColumns>, MonitorRows> grid_ {};
    std::array<std::array<History, Units>, 2> anilox_;
    std::array<std::array<History, Units>, 2> cylinder_;
    std::array<History, Units> viscosity_;
    std::array<std::array<bool, Units>, 3> learnedActive_ {};
    std::array<bool, ColourItems> colours_ {};
    MonitorView monitor_;
    int selectedColumn_ = 1;
    int selectedRow_ = 1;
};

} // namespace tintor
