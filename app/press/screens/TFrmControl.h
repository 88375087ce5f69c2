#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <array>

class QCheckBox;
class QChart;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tintor
{

class PressControl;
class RegistryStore;
class SerialPressOutput;

// What the window's pages follow: the configuration's choices when it is shown.
struct ControlScreenOptions {
    bool densitiesOnly = true;
    bool serialActive = false;
    std::array<bool, 3> quantityControl {}; // anilox, cylinder, viscosity control boxes
};

// "Tintor - Control": the values the press reports, unit by unit and side by side, with the chart of
// the selected unit; the characteristic curves of anilox, cylinder and viscosity; the serial send
// list. Its rules live in PressControl.
class TFrmControl : public QWidget
{
    Q_OBJECT
public:
    TFrmControl(PressControl &control, SerialPressOutput &serial, RegistryStore &store, QSqlDatabase db,
        std::function<ControlScreenOptions()> options, QWidget *parent = nullptr);
    ~TFrmControl() override;

    // Shows the window or brings it to the front.
    void open();

    QTabWidget *PageControl = nullptr;
    QTableWidget *sgControl = nullptr;
    std::array<QTableWidget *, 3> curveGrids {}; // sgAnilox, sgCylinder, sgViscosity
    std::array<QPushButton *, 3> plusButtons {};
    std::array<QPushButton *, 3> minusButtons {};
    std::array<QPushButton *, 3> okButtons {};
    std::array<QWidget *, 3> colourGroups {}; // cgAnilox, cgCylinder, cgViscosity
    QTabWidget *pageInterface = nullptr;
    QPlainTextEdit *memoSend = nullptr;
    QLabel *portState = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildMonitor();
    QWidget *buildCurvePage(int quantity);
    QWidget *buildInterface();
    void showMonitor();
    void showCurves();
    void showCurveGrid(int quantity);
    void takeCurveGrid(int quantity);
    void showSendList();
    int curvePageShown() const;

    PressControl &control_;
    SerialPressOutput &serial_;
    RegistryStore &store_;
    QSqlDatabase db_;
    std::function<ControlScreenOptions()> options_;
    QChart *monitorChart_ = nullptr;
    std::array<QLineSeries *, 3> monitorLines_ {};
    std::array<QLineSeries *, 3> curveSeries_ {};
    std::array<QWidget *, 3> curvePages_ {};
    QWidget *monitorPage_ = nullptr;
    QWidget *interfacePage_ = nullptr;
    bool showing_ = false;
};

} // namespace tintor
