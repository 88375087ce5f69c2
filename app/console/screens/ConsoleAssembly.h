#pragma once

#include "AlarmConsoleLink.h"
#include "AlarmRegistry.h"
#include "ConfigLinks.h"
#include "ConsoleCycle.h"
#include "ConsoleReadingLink.h"
#include "ConsoleRecipeLink.h"
#include "ConsoleSettings.h"
#include "ConsoleTimer.h"
#include "EvaluationConsoleLink.h"
#include "EvaluationFigures.h"
#include "ExportProgressWindow.h"
#include "JobExport.h"
#include "JobLog.h"
#include "JobRecord.h"
#include "JobRecordRows.h"
#include "LampEventLink.h"
#include "MeasurementEvaluation.h"
#include "MeasurementTable.h"
#include "MeasurementTableRecorder.h"
#include "PressConsoleLink.h"
#include "ReadingClock.h"
#include "ReadingConsumer.h"
#include "ReadingRecordCompletion.h"
#include "SimulationReplay.h"
#include "SimulationSetup.h"
#include "StripeView.h"
#include "TFrmLog.h"
#include "TFrmMain.h"
#include "TFrmPreview.h"
#include "TrendCharts.h"

#include <QSqlDatabase>
#include <memory>

namespace tintor
{

class HeadService;
class LampDriver;
class MeasurementModel;
class PressSender;
class SerialPressOutput;
class TTinDataDm;

// The running job's measurement table in the measurements folder, fed by the production pipeline.
class MeasurementTableRunRecording final : public RunRecording
{
public:
    MeasurementTableRunRecording(const ProgramContext &context, HeadService &heads, MeasurementModel &model);
    ~MeasurementTableRunRecording() override;
    bool openTable(const QString &jobCode) override;
    void stopRecording() override;
    // The evaluation completes the records of this table.
    MeasurementTable &table() { return table_; }

private:
    ProgramContext context_;
    HeadService &heads_;
    MeasurementTable table_;
    MeasurementTableRecorder recorder_;
};

// The evaluation of readings filled in from a recorded table (consumer mode SimulationFill).
class ReplayReadingConsumer final : public ReadingConsumer
{
public:
    explicit ReplayReadingConsumer(MeasurementEvaluation &evaluation)
        : evaluation_(evaluation)
    {
    }
    bool takeReading(const PatchReading &reading) override
    {
        evaluation_.AddReplayReading(reading, reading.repeatCounter);
        return true;
    }

private:
    MeasurementEvaluation &evaluation_;
};

// The colour settings' default reference of a field: the density of its spectral reference at the
// filter code.
class SpectralColourDefaults final : public ColourDefaults
{
public:
    explicit SpectralColourDefaults(const JobRecipe &job)
        : job_(job)
    {
    }
    std::optional<double> defaultReference(int filterCode, int field, int head) const override;

private:
    const JobRecipe &job_;
};

class ConsoleAssembly;
class TFrmChart;
class TFrmSpecChart;
class TFrmStripe;
class TFrmTime;

// What the configuration screen changes on the console.
class ConsoleConfigLink final : public ConsoleSettingsLink
{
public:
    explicit ConsoleConfigLink(ConsoleAssembly &console)
        : console_(console)
    {
    }
    void applyUpdateInterval(int milliseconds) override;
    void rebuildPanelLayout() override;
    void endJobAndResetConsole() override;
    bool jobLoaded() const override;
    void showPressConnected(bool connected) override;
    void allowStripButton(bool allowed) override;
    void setErrorTexts(const QList<ConsoleErrorText> &errors) override;

private:
    ConsoleAssembly &console_;
};

// What the simulation screen switches on the console: the simulation flag, "Demo", the table and
// the simulation timer.
class ConsoleSimulationLink final : public SimulationConsole
{
public:
    explicit ConsoleSimulationLink(ConsoleAssembly &console)
        : console_(console)
    {
    }
    void setSimulation(bool active, bool saveData) override;
    void showDemo(bool shown) override;
    void takePatchCounts(const std::array<int, HeadPositions> &counts) override;
    void setSimulationTable(const QString &path) override;
    bool simulationTableOpen() const override;
    void closeSimulationTable() override;
    void startSimulationTimer(int intervalMs) override;
    void stopSimulationTimer() override;
    void reloadStripDefinitions() override;
    void resetConsole() override;

private:
    void protectTable();

    ConsoleAssembly &console_;
    QString table_;
    bool active_ = false;
};

// The subsystems around the console that live longer than it.
struct ConsoleSurroundings {
    LampDriver &lamp;
    PressSender &press;
    TTinDataDm *data = nullptr; // the error table's database; null: no error texts
    SerialPressOutput *serial = nullptr; // the serial channel; null: none
};

// The operator console put together for the program: the console cycle on the head service and
// the current job, its timers, the job rows, the strip tables, the evaluation of the readings, the
// alarms, the press output and the signal lamp, and the screen that shows it.
class ConsoleAssembly : public QObject
{
    Q_OBJECT
public:
    ConsoleAssembly(const ProgramContext &context, HeadService &heads, MeasurementModel &model,
        QSqlDatabase db, TFrmMain &screen, ConsoleSurroundings surroundings, QObject *parent = nullptr);
    ~ConsoleAssembly() override;

    ConsoleCycle &cycle() { return *cycle_; }
    // The current job, which the console, the evaluation and the recipe editor work on.
    JobRecipe &job() { return job_; }
    AlarmRegistry &alarms() { return alarms_; }
    MeasurementEvaluation &evaluation() { return evaluation_; }
    MeasurementModel &measurementModel() { return model_; }
    TFrmMain &screen() { return screen_; }
    // The record of the current or last job (the log screen's grids) and its end-of-job export.
    JobLog &log() { return log_; }
    JobExportService &exports() { return exports_; }
    // "Tintor - Logfiles", made when first opened.
    TFrmLog &openLogScreen();
    TFrmLog *logScreen() { return logScreen_.get(); }
    ExportProgressWindow &exportProgress() { return *exportProgress_; }
    PreviewWindows &previews() { return previews_; }
    // The running or last job's measurement table.
    MeasurementTable &measurementTable() { return recording_.table(); }
    ConsoleTimer &updateTimer() { return updTimer_; }
    // The configuration screen's link to the console.
    ConsoleSettingsLink &settingsLink() { return configLink_; }
    // The configuration screen as the console and the recipe editor's logo open it (null: none).
    void attachConfiguration(ConfigurationOpener *configuration);
    // The recipe editor behind "Start" and "Back".
    ConsoleRecipeLink &recipeLink() { return recipeLink_; }
    // The stripe view: its rules and its screen over the main screen.
    StripeView &stripes() { return *stripes_; }
    TFrmStripe &stripeScreen() { return *stripeScreen_; }
    // The trend chart and the spectrum window with their screens.
    TrendCharts &charts() { return *charts_; }
    TFrmChart &chartScreen() { return *chartScreen_; }
    TFrmSpecChart &spectrumScreen() { return *spectrumScreen_; }
    // The history window of the trend chart's "Time".
    TFrmTime &timeWindow() { return *timeWindow_; }
    // The colour settings of a field, opened by the stripe view's edit mode (null: not present).
    void setFieldSettingsOpener(FieldEditorOpener *opener);
    // The replay of a recorded table (the simulation screen opens and closes its table) and the
    // console's simulation timer that steps it.
    SimulationReplay &simulation() { return simulation_; }
    ConsoleTimer &TimerSim() { return simTimer_; }
    // What the simulation screen changes here.
    SimulationConsole &simulationLink() { return simulationLink_; }
    // "Fill in" of the simulation screen: the job recorded under the table's name, the log's
    // measures, and the frames through the engine into the replay evaluation.
    SimulationFillSteps simulationFillSteps();
    // The strip and trigger tables read again.
    void reloadStripTables();
    // "--run-template NAME": once the console is shown, the stored job NAME is taken as the
    // template of a new job and the console waits ready for "Run" (startRun: the run starts).
    void runTemplateWhenShown(const QString &name, bool startRun = false);
    // Loads the template now; false with a reason (the console stays idle).
    bool runTemplate(const QString &name, QString &error);
    // The evaluation, alarm and press options from the stored settings (at the start and after
    // every save of the configuration).
    void applySettings();
    // The error texts of the error table into the alarm entries.
    void loadErrorTexts();

private:
    void makeStripeView();
    void makeCharts();

    ProgramContext context_;
    JobRecipe job_;
    HeadService &heads_;
    MeasurementModel &model_;
    QSqlDatabase db_;
    TFrmMain &screen_;
    ConsoleSurroundings surroundings_;
    StoredConsoleSettings settings_;
    QtConsoleTimer updTimer_;
    QtConsoleTimer startTimer_;
    QtConsoleTimer multiTriggerTimer_;
    QtConsoleTimer simTimer_;
    ScreenConsoleDialogs dialogs_;
    StripTableNumbering stripNumbering_;
    JobRecord record_;
    JobRecordRows rows_;
    MeasurementTableRunRecording recording_;
    SystemReadingClock readingClock_;
    JobLog log_;
    JobExportService exports_;
    ConsoleReadingLink readingLink_;
    LampMaskEvents lampEvents_;
    ConsoleLampLink consoleLamp_;
    AlarmLampLink alarmLamp_;
    AlarmRegistry alarms_;
    AlarmConsoleLink alarmLink_;
    PressConsoleLink pressLink_;
    MeasurementTableCompletion completion_;
    // Made before the evaluation, which counts the recipe editor's reference readings through it.
    ConsoleRecipeLink recipeLink_;
    MeasurementEvaluation evaluation_;
    EvaluationFigures figures_;
    EvaluationConsoleLink evaluationLink_;
    ReplayReadingConsumer replayConsumer_;
    SimulationReplay simulation_;
    ConsoleConfigLink configLink_;
    ConsoleSimulationLink simulationLink_;
    SpectralColourDefaults colourDefaults_;
    std::unique_ptr<ConsoleCycle> cycle_;
    std::unique_ptr<StripeView> stripes_;
    TFrmStripe *stripeScreen_ = nullptr; // owned by the main screen
    std::unique_ptr<TrendCharts> charts_;
    TFrmChart *chartScreen_ = nullptr; // owned by the main screen
    TFrmSpecChart *spectrumScreen_ = nullptr; // owned by the main screen
    TFrmTime *timeWindow_ = nullptr; // owned by the main screen
    PreviewWindows previews_;
    std::unique_ptr<TFrmLog> logScreen_;
    std::unique_ptr<ExportProgressWindow> exportProgress_;
    QString pendingTemplate_;
    bool startRun_ = false;
};

} // namespace tintor
