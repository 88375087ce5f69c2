/*
 * Builds the simulation dialog with fixed geometry and connects its controls to SimulationSetup.
 * Load copies the setup's loaded choice into the controls. OK hands the controls' values to the
 * setup and closes only when it returns 0, while Cancel reloads the stored values and so drops
 * edits. "Fill in" is enabled only once setFill supplies both a frame processor and a progress
 * window, and it fills from the path currently typed in. Window placement is restored on show and
 * saved on hide through WindowState.
 */
#include "TFrmSimulation.h"

#include "OperatorDialogs.h"
#include "ProgramContext.h"
#include "TFrmProgress.h"
#include "WindowState.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace tintor
{

namespace
{

// The fill's steps shown in the program's progress window.
class ProgressWindowFill final : public SimulationFillProgress
{
public:
    // Adapts TFrmProgress to the interface fillFromTable drives; it holds a reference, so the
    // window must outlive the fill, which holds in btnFillClick where this object lives on the
    // stack.
    explicit ProgressWindowFill(TFrmProgress &window)
        : window_(window)
    {
    }
    void begin(const QString &jobName) override { window_.begin(jobName); }
    bool stepDone(int step, int count) override { return window_.stepDone(step, count); }
    void finish() override { window_.finish(); }

private:
    TFrmProgress &window_;
};

} // namespace

TFrmSimulation::TFrmSimulation(const ProgramContext &context, SimulationSetup &setup, QWidget *parent)
    : QDialog(parent)
    , context_(context)
    , setup_(setup)
{
    setObjectName(QStringLiteral("FrmSimulation"));
    setWindowTitle(QStringLiteral("Tintor - Simulation"));
    setFixedSize(440, 230);

    auto *lDatabase = new QLabel(QStringLiteral("Database Name"), this);
    lDatabase->setGeometry(12, 12, 200, 18);
    eDatabase = new QLineEdit(this);
    eDatabase->setObjectName(QStringLiteral("eDatabase"));
    eDatabase->setGeometry(12, 32, 380, 24);
    eDatabase->setAccessibleName(QStringLiteral("Database Name"));
    lDatabase->setBuddy(eDatabase);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setGeometry(398, 32, 30, 24);
    btnBrowse->setAccessibleName(QStringLiteral("Choose the simulation table"));

    auto *lSpeedCaption = new QLabel(QStringLiteral("Speed (Hz)"), this);
    lSpeedCaption->setGeometry(12, 68, 100, 18);
    tbSpeed = new QSlider(Qt::Horizontal, this);
    tbSpeed->setObjectName(QStringLiteral("tbSpeed"));
    // Speed 0 is selectable, so OK can refuse an active simulation at speed 0 with message 249;
    // the top matches the clamp in SimulationSetup::Load.
    tbSpeed->setRange(0, SimulationSetup::MaxSpeed);
    tbSpeed->setValue(SimulationSetup::DesignSpeed);
    tbSpeed->setTickPosition(QSlider::TicksBelow);
    tbSpeed->setTickInterval(10);
    tbSpeed->setGeometry(12, 88, 330, 30);
    tbSpeed->setAccessibleName(QStringLiteral("Speed (Hz)"));
    lSpeedCaption->setBuddy(tbSpeed);
    lSpeed = new QLabel(this);
    lSpeed->setObjectName(QStringLiteral("lSpeed"));
    lSpeed->setGeometry(352, 92, 76, 18);
    lSpeed->setAccessibleName(QStringLiteral("Replay speed"));
    // The label follows every later change, including setValue from Load; the setText below covers
    // the value set before this connection, which emitted no signal to it.
    connect(tbSpeed, &QSlider::valueChanged, this,
        [this](int value) { lSpeed->setText(QStringLiteral("%1 Hz").arg(value)); });
    lSpeed->setText(QStringLiteral("%1 Hz").arg(tbSpeed->value()));

    cbActive = new QCheckBox(QStringLiteral("Simulation Active"), this);
    cbActive->setObjectName(QStringLiteral("cbActive"));
    cbActive->setGeometry(12, 126, 180, 22);
    cbActive->setAccessibleName(cbActive->text());
    cbSave = new QCheckBox(QStringLiteral("Save Data"), this);
    cbSave->setObjectName(QStringLiteral("cbSave"));
    cbSave->setGeometry(200, 126, 150, 22);
    cbSave->setAccessibleName(cbSave->text());

    btnFill = new QPushButton(QStringLiteral("Fill in"), this);
    btnFill->setObjectName(QStringLiteral("btnFill"));
    btnFill->setGeometry(12, 160, 100, 30);
    btnFill->setAccessibleName(btnFill->text());
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(222, 160, 100, 30);
    btnOK->setDefault(true);
    btnOK->setAccessibleName(btnOK->text());
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(328, 160, 100, 30);
    btnCancel->setAccessibleName(btnCancel->text());

    // The status bar: the replay's progress, then the table's file name.
    lProgress = new QLabel(this);
    lProgress->setObjectName(QStringLiteral("lProgress"));
    lProgress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lProgress->setGeometry(0, 206, 120, 24);
    lProgress->setAccessibleName(QStringLiteral("Replay progress"));
    lFile = new QLabel(this);
    lFile->setObjectName(QStringLiteral("lFile"));
    lFile->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lFile->setGeometry(120, 206, 320, 24);
    lFile->setAccessibleName(QStringLiteral("Simulation table"));

    // The file name in the status bar follows the edit only when editing finishes or a file is
    // browsed, not on each keystroke.
    connect(
        eDatabase, &QLineEdit::editingFinished, this, [this] { showFileName(eDatabase->text().trimmed()); });
    connect(btnBrowse, &QPushButton::clicked, this, &TFrmSimulation::btnBrowseClick);
    connect(btnOK, &QPushButton::clicked, this, &TFrmSimulation::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmSimulation::btnCancelClick);
    connect(btnFill, &QPushButton::clicked, this, &TFrmSimulation::btnFillClick);
    // Stays disabled until setFill provides its steps; Load runs last so that every control it
    // fills already exists.
    btnFill->setEnabled(false);
    Load();
}

TFrmSimulation::~TFrmSimulation() = default;

void TFrmSimulation::setFill(SimulationFillSteps steps, TFrmProgress *progress)
{
    fill_ = std::move(steps);
    progress_ = progress;
    // Needs both a progress window and a processFrame step; loadJob, prepare and setFilling may be
    // empty because fillFromTable checks them.
    btnFill->setEnabled(progress_ && fill_.processFrame);
}

SimulationChoice TFrmSimulation::choice() const
{
    // The path is trimmed; the values follow SimulationChoice's field order: path, active,
    // saveData, speed.
    return { eDatabase->text().trimmed(), cbActive->isChecked(), cbSave->isChecked(), tbSpeed->value() };
}

void TFrmSimulation::showFileName(const QString &path)
{
    lFile->setText(QFileInfo(path).fileName());
}

void TFrmSimulation::showProgress(const QString &text)
{
    lProgress->setText(text);
}

void TFrmSimulation::Load()
{
    const SimulationSetup::Loaded loaded = setup_.Load();
    eDatabase->setText(loaded.choice.path);
    cbActive->setChecked(loaded.choice.active);
    cbSave->setChecked(loaded.choice.saveData);
    tbSpeed->setValue(loaded.choice.speed);
    showFileName(loaded.choice.path);
    // Shows message 250, a line break and the missing path, which Load still reports although it
    // switched the simulation off.
    if (loaded.tableMissing)
        context_.dialogs.error(
            context_.message(SimulationSetup::MessageMissingAtLoad) + QLatin1Char('\n') + loaded.choice.path);
}

void TFrmSimulation::btnOKClick()
{
    const SimulationChoice c = choice();
    // A non-zero result is a message number for context_.message; the dialog then stays open with
    // the edits kept.
    const int message = setup_.OK(c);
    if (message != 0) {
        context_.dialogs.information(context_.message(message));
        return;
    }
    showFileName(c.path);
    hide();
    accept();
}

void TFrmSimulation::btnCancelClick()
{
    // Re-reading the settings also re-applies them to the console (simulation flag, demo label,
    // patch counts) and may show message 250 again.
    Load();
    reject();
}

void TFrmSimulation::btnFillClick()
{
    // Checks the same condition that enables the button, since this slot is public and can be
    // called directly.
    if (!progress_ || !fill_.processFrame)
        return;
    ProgressWindowFill progress(*progress_);
    QString error;
    // Fills from the typed path, not the saved one, so a table can be filled without pressing OK;
    // only a failed read shows an error, and a cancelled fill is not reported.
    if (fillFromTable(choice().path, fill_, progress, &error) < 0)
        context_.dialogs.error(error);
}

void TFrmSimulation::btnBrowseClick()
{
    const QFileInfo current(eDatabase->text().trimmed());
    // Opens in the entry's folder when that file exists, else in the measurement folder from the
    // settings.
    const QString start = current.exists() ? current.absolutePath() : context_.settings().measFolder();
    QFileDialog dialog(
        this, QStringLiteral("Tintor - Simulation"), start, QStringLiteral("Database files (*.db *.DB)"));
    dialog.setDefaultSuffix(QStringLiteral("DB"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The path is stored with native separators; showFileName shows only its file name.
        eDatabase->setText(QDir::toNativeSeparators(dialog.selectedFiles().front()));
        showFileName(eDatabase->text());
    }
}

void TFrmSimulation::showEvent(QShowEvent *event)
{
    // Placement is restored before the base handler shows the dialog.
    WindowState(context_.settingsStore).restore(*this, true);
    QDialog::showEvent(event);
}

void TFrmSimulation::hideEvent(QHideEvent *event)
{
    WindowState(context_.settingsStore).save(*this);
    QDialog::hideEvent(event);
}

} // namespace tintor
