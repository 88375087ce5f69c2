#pragma once

#include "ColourPanels.h"
#include "ConsoleModeSwitch.h"
#include "ConsoleOutputs.h"
#include "ConsoleRunState.h"
#include "ConsoleServices.h"
#include "ConsoleSettings.h"
#include "ConsoleTimer.h"
#include "HeadArmingSequence.h"
#include "HeadSimulation.h"
#include "ReadingConsumer.h"
#include "RunSupervisor.h"

#include <QObject>

namespace tintor
{

class HeadService;

// The console's cycle without a screen: idle, ready, running, reference set-up, paused, and the
// operations of its buttons. The screen forwards its events here and draws display() on changed().
// It takes the production readings (consumer mode Measuring) and shows the distance; the head
// protocol asks it for the stopped-web state and "Check heads status".
class ConsoleCycle : public QObject, private ReadingConsumer, private DistanceDisplay, public HeadRunState
{
    Q_OBJECT
public:
    // Optional outputs; null = not present.
    struct Outputs {
        ReadingSink *readings = nullptr;
        FieldMeasurements *measurements = nullptr;
        ReferenceSpectrumStore *references = nullptr;
        ConsoleAlarms *alarms = nullptr;
        PressKeepAlive *press = nullptr;
        ConsoleLamp *lamp = nullptr;
        RecipeEditorOpener *recipeEditor = nullptr;
        ConfigurationOpener *configuration = nullptr;
        ConsoleEventLog *log = nullptr;
        ConsoleDialogs *dialogs = nullptr;
        RunRecording *recording = nullptr;
        JobRows *jobRows = nullptr;
        ColourDefaults *colourDefaults = nullptr;
    };

    // The timers are the screen's UpdTimer, StartTimer and StartMultiTriggerTimer.
    ConsoleCycle(JobRecipe &job, MeasurementModel &model, HeadLink &link, HeadProtocol &protocol,
        HeadClock &clock, const ConsoleSettings &settings, const LanguageTexts &texts, ConsoleTimer &updTimer,
        ConsoleTimer &startTimer, ConsoleTimer &multiTriggerTimer, Outputs outputs,
        QObject *parent = nullptr);
    ~ConsoleCycle() override;

    // FormCreate's part: density reference, reflectance, head count and colour units.
    void create(int absolute, bool reflection, int mkcount, int vcount);
    // FormShow's part after the start-up checks.
    void show();
    // The configuration screen, once the program has made it (null: none).
    void setConfiguration(ConfigurationOpener *configuration) { services_.configuration = configuration; }
    void setIdentification(const HeadIdentification *identification)
    {
        services_.identification = identification;
    }

    // The recipe editor accepted a job (or a job was loaded as a template): the ready state, with the
    // assigned panels coloured.
    void acceptJob(const QString &name, const QString &code);
    // Every panel slot that has a field takes that field's colour, the others turn silver.
    void colourAssignedPanels();
    // The configuration's "Show Strips": the strip button of a running job follows at once.
    void allowStripButton(bool allowed);
    // The recipe editor was closed without a job: the console is idle, without a job.
    void editorClosedWithoutJob();

    void btnStartClick();
    void btnBackClick();
    void btnOKClick();
    void btnStopClick();
    void StopJob();
    void btnResetClick();
    void ResetConsole();
    void btnPosClick();
    // Exit: true when the program may close.
    bool ShutdownConsole(bool confirm);
    void btnColorSetupClick();
    void btnSetupColorExitClick();
    void btnAutoClick();
    void ShowMode(int mode);
    // The head protocol's silence check found head position `position` (0 to 3) without frames:
    // its lost image, the lost-head error and the main screen's error text.
    void headFellSilent(int position);
    // Head position `position` (0 to 3) answered again (it identified itself): its lost mark and
    // image go, and once no enabled head is lost the lost-head error and the head error are cleared,
    // so that the head assignment looks at the heads again.
    void headAnsweredAgain(int position);
    // The head link went down / came up again: the link-lost state, shown at once, and one line
    // for the program's logs (headLinkLogged).
    void headLinkLost();
    void headLinkUp();

    ConsoleRunState &state() { return state_; }
    ConsoleDisplay &display() { return display_; }
    ColourPanels &panels() { return panels_; }
    HeadArmingSequence &arming() { return arming_; }
    RunSupervisor &supervisor() { return supervisor_; }
    ConsoleTimer &UpdTimer() { return updTimer_; }
    const ConsoleSettings &settings() const { return settings_; }

    // The screen redraws after every operation.
    void notifyChanged() { emit changed(); }

    // HeadRunState
    bool webStopped() const override { return state_.webStopped; }
    bool checkHeads() const override { return settings_.checkHeads(); }

signals:
    void changed();
    // FormShow's part has run (the first time: after ResetConsole).
    void shown();
    // A job was taken into the ready state (the stripe view shows its fields for assignment).
    void jobAccepted();
    // A job ended: the screen closes windows that belong to the run.
    void runEnded();
    // The engine showed a new printed distance (the text of the distance label).
    void distanceShown(const QString &text);
    // Run: the panels were prepared for the new run (the evaluation starts afresh).
    void runPrepared();
    // The console was shut down: the program ends.
    void exiting();
    // The main screen's error text (a head that fell silent).
    void errorTextChanged(const QString &text);
    // The head link went down or came back: the line for the error and connection logs.
    void headLinkLogged(const QString &line);

private:
    bool takeReading(const PatchReading &reading) override;
    void showDistance(double distance, DistanceUnit unit) override;
    void endRecord();

    JobRecipe &job_;
    MeasurementModel &model_;
    HeadLink &link_;
    HeadProtocol &protocol_;
    HeadClock &clock_;
    const ConsoleSettings &settings_;
    ConsoleTimer &updTimer_;
    Outputs out_;
    ConsoleRunState state_;
    ConsoleDisplay display_;
    ColourPanels panels_;
    ConsoleModeSwitch modes_;
    ConsoleServices services_;
    HeadArmingSequence arming_;
    RunSupervisor supervisor_;
    bool shownOnce_ = false;
};

} // namespace tintor
