#pragma once

#include "SimulationSetup.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;

namespace tintor
{

class RegistryStore;
class TFrmProgress;
struct ProgramContext;

// "Tintor - Simulation": chooses the recorded table, switches the replay on or off, its speed and
// whether the replayed measurements are recorded, and fills a whole table into the engine at once.
class TFrmSimulation : public QDialog
{
    Q_OBJECT
public:
    TFrmSimulation(const ProgramContext &context, SimulationSetup &setup, QWidget *parent = nullptr);
    ~TFrmSimulation() override;

    // What "Fill in" feeds and where its progress shows (null: the button is disabled).
    void setFill(SimulationFillSteps steps, TFrmProgress *progress);

    // The settings into the controls (on creation and "Cancel"); a missing table of an active
    // simulation is told with message 250.
    void Load();
    void btnOKClick();
    void btnCancelClick();
    void btnFillClick();
    void btnBrowseClick();
    // Panel 0 of the status bar: the replay's "record/count".
    void showProgress(const QString &text);

    QLineEdit *eDatabase = nullptr;
    QPushButton *btnBrowse = nullptr;
    QSlider *tbSpeed = nullptr;
    QLabel *lSpeed = nullptr;
    QCheckBox *cbActive = nullptr;
    QCheckBox *cbSave = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnFill = nullptr;
    QLabel *lProgress = nullptr; // status panel 0
    QLabel *lFile = nullptr; // status panel 1

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SimulationChoice choice() const;
    void showFileName(const QString &path);

    const ProgramContext &context_;
    SimulationSetup &setup_;
    SimulationFillSteps fill_;
    TFrmProgress *progress_ = nullptr;
};

} // namespace tintor
