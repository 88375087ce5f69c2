/*
 * Builds the console and wires it together. ConsoleAssembly owns the job, its recording, the
 * alarms, evaluation, simulation replay, stripe view, charts and log. It creates the ConsoleCycle,
 * gives it pointers to these peers, then connects table, alarm, press and lamp signals so they
 * reach the cycle's display and the main screen. MeasurementTableRunRecording opens the
 * measurement table for a job and hooks its recorder into the head frames. ConsoleConfigLink and
 * ConsoleSimulationLink let the configuration and simulation code act on the assembled console.
 */
#include "ConsoleAssembly.h"

#include "AlarmSettings.h"
#include "ErrorTable.h"
#include "EvaluationSettings.h"
#include "HeadService.h"
#include "JobAcceptance.h"
#include "LampDriver.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"
#include "MemoLabels.h"
#include "OperatorDialogs.h"
#include "PressSender.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "ReferenceScan.h"
#include "SerialPressOutput.h"
#include "Settings.h"
#include "TFrmChart.h"
#include "TFrmSpecChart.h"
#include "TFrmStripe.h"
#include "TFrmTime.h"
#include "TTinDataDm.h"
#include "TemplateJob.h"
#include "TriggerStripStore.h"

#include <QDateTime>
#include <QLabel>
#include <QTextStream>
#include <algorithm>

namespace tintor
{

MeasurementTableRunRecording::MeasurementTableRunRecording(
    const ProgramContext &context, HeadService &heads, MeasurementModel &model)
    : context_(context)
    , heads_(heads)
    , recorder_(table_, model)
{
    // The message number becomes text, and the detail is appended in parentheses only when it is
    // not empty.
    QObject::connect(
        &table_, &MeasurementTable::failureReported, &table_, [this](int message, const QString &detail) {
            context_.reportError(context_.message(message)
                + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
        });
    QObject::connect(&table_, &MeasurementTable::flushFailed, &table_,
        [this](const QString &detail) { context_.logs.writeErrlog(detail); });
    ServiceStatusBar &status = heads_.status();
    QObject::connect(&table_, &MeasurementTable::pathChanged, &table_,
        [&status](const QString &text) { status.setText(ServiceStatusBar::TablePath, text); });
    QObject::connect(&table_, &MeasurementTable::flushTimeChanged, &table_,
        [&status](const QString &text) { status.setText(ServiceStatusBar::Flush, text); });
    // Emptying the table also clears the head protocol's panes.
    QObject::connect(&table_, &MeasurementTable::emptied, &heads_.protocol(), &HeadProtocol::clearPanes);
    // The operator learns at once, once, that records are not written, and where those of the
    // job's end went.
    QObject::connect(&table_, &MeasurementTable::writeFailingChanged, &table_,
        [this](bool failing, const QString &detail) {
            if (failing)
                context_.reportError(
                    QStringLiteral("Measurements are not written into %1 (%2); they are kept "
                                   "until it takes them again.")
                        .arg(table_.path(), detail));
            else if (table_.isOpen())
                context_.logs.writeErrlog(
                    QStringLiteral("Measurements are written into %1 again.").arg(table_.path()));
        });
    // An empty file name means the records went nowhere and are lost. Otherwise the message names
    // the file that holds them.
    QObject::connect(
        &table_, &MeasurementTable::recordsNotStored, &table_, [this](qint64 count, const QString &file) {
            context_.reportError(file.isEmpty()
                    ? QStringLiteral("%1 measurements could not be written into %2 and are lost.")
                          .arg(count)
                          .arg(table_.path())
                    : QStringLiteral("%1 measurements could not be written into %2; they are kept in %3.")
                          .arg(count)
                          .arg(table_.path(), file));
        });
}

MeasurementTableRunRecording::~MeasurementTableRunRecording()
{
    // Detaches the recorder, so the head frames never keep a pointer to the recorder_ member after
    // this object is destroyed.
    stopRecording();
}

// The folders are set again before every open, so a changed measurement folder applies to the next
// job.
bool MeasurementTableRunRecording::openTable(const QString &jobCode)
{
    table_.setFolder(context_.settings().measFolder());
    table_.setRecoveryFolder(programFolder());
    if (!table_.OpenMeasurementTable(jobCode))
        return false;
    // The recorder is attached only after a successful open. A failed open returns false and
    // leaves the frames untouched.
    heads_.frames().setRecorder(&recorder_);
    return true;
}

void MeasurementTableRunRecording::stopRecording()
{
    // Detaching comes before closing, so no frame is recorded into a table that is being closed. A
    // second call only detaches again.
    heads_.frames().setRecorder(nullptr);
    if (table_.isOpen())
        table_.CloseMeasurementTable();
}

std::optional<double> SpectralColourDefaults::defaultReference(int filterCode, int field, int head) const
{
    // Heads outside 1 to HeadPositions and fields outside 1 to PatchSlots give no default.
    if (head < 1 || head > HeadPositions || field < 1 || field > PatchSlots)
        return std::nullopt;
    const JobRecipe::SpectralReference &spectrum = job_.field(head, field).spectrum;
    // A field without spectral points has no default reference.
    if (spectrum.pointCount == 0)
        return std::nullopt;
    // The spectral density is scaled by one hundredth, so 150 becomes 1.5.
    return ReferenceDensityAt(spectrum, filterCode) / 100.0;
}

void ConsoleConfigLink::applyUpdateInterval(int milliseconds)
{
    console_.updateTimer().setInterval(milliseconds);
}

void ConsoleConfigLink::rebuildPanelLayout()
{
    console_.screen().LayoutPanels();
    // The new layout reaches the screen only through the cycle's change notification.
    console_.cycle().notifyChanged();
}

void ConsoleConfigLink::endJobAndResetConsole()
{
    ConsoleCycle &cycle = console_.cycle();
    // A running job is stopped. Otherwise the console is reset. Either way, the display is
    // refreshed afterwards.
    if (cycle.state().jobRunning)
        cycle.StopJob();
    else
        cycle.ResetConsole();
    console_.cycle().notifyChanged();
}

bool ConsoleConfigLink::jobLoaded() const
{
    return console_.cycle().state().jobLoaded();
}

void ConsoleConfigLink::showPressConnected(bool connected)
{
    console_.screen().showPressLink(connected);
}

void ConsoleConfigLink::allowStripButton(bool allowed)
{
    ConsoleCycle &cycle = console_.cycle();
    cycle.allowStripButton(allowed);
    // Forbidding the strip button also hides the stripe view if it is currently shown.
    if (!allowed && console_.stripes().shownFlag())
        console_.stripes().hideView();
}

void ConsoleConfigLink::setErrorTexts(const QList<ConsoleErrorText> &)
{
    // The texts are reloaded from the error table rather than taken from the list passed in.
    console_.loadErrorTexts();
}

void ConsoleSimulationLink::setSimulation(bool active, bool saveData)
{
    // The flag is copied to the run state, the replay and the model, so all three agree on whether
    // heads are simulated.
    console_.cycle().state().simulation = active;
    console_.simulation().setActive(active);
    console_.simulation().setSaveData(saveData);
    console_.measurementModel().simulationActive = active;
    active_ = active;
    // Both this method and setSimulationTable end here, so the read-only table matches the latest
    // activity flag and path whichever call comes last.
    protectTable();
}

// While a simulation runs, the job's run never empties or writes the table it replays.
void ConsoleSimulationLink::protectTable()
{
    // While active, the replayed table is passed as read-only. While inactive, the path passed is
    // empty.
    console_.measurementTable().setReadOnlyTable(active_ ? table_ : QString());
}

void ConsoleSimulationLink::showDemo(bool shown)
{
    console_.cycle().display().show(ConsoleControl::lSimulation, shown);
    // The label's visibility changes only on the display, so the change must be notified before it
    // is drawn.
    console_.cycle().notifyChanged();
}

void ConsoleSimulationLink::takePatchCounts(const std::array<int, HeadPositions> &counts)
{
    console_.measurementModel().simulationPatches = counts;
}

void ConsoleSimulationLink::setSimulationTable(const QString &path)
{
    console_.simulation().setTablePath(path);
    table_ = path;
    protectTable();
}

bool ConsoleSimulationLink::simulationTableOpen() const
{
    return console_.simulation().isOpen();
}

void ConsoleSimulationLink::closeSimulationTable()
{
    console_.simulation().close();
}

void ConsoleSimulationLink::startSimulationTimer(int intervalMs)
{
    // The interval is set before starting, because start leaves an already running timer
    // untouched.
    console_.TimerSim().setInterval(intervalMs);
    console_.TimerSim().start();
}

void ConsoleSimulationLink::stopSimulationTimer()
{
    console_.TimerSim().stop();
}

void ConsoleSimulationLink::reloadStripDefinitions()
{
    console_.reloadStripTables();
}

void ConsoleSimulationLink::resetConsole()
{
    // Goes through the Reset button's handler, so a simulation reset follows the same path as the
    // operator's.
    console_.cycle().btnResetClick();
}

void ConsoleAssembly::reloadStripTables()
{
    // The store lives only during this load. Its failure connection goes away with it.
    TriggerStripStore strips(db_);
    connect(&strips, &TriggerStripStore::failureReported, this,
        [this](int message, const QString &detail) { context_.reportFailure(message, detail); });
    strips.LoadStripTables(model_.tables);
}

SimulationFillSteps ConsoleAssembly::simulationFillSteps()
{
    SimulationFillSteps steps;
    // An unknown code gives an empty name. A found job is loaded into the shared job_ that the
    // console runs.
    steps.loadJob = [this](const QString &code) {
        if (!record_.FindByCode(code, job_))
            return QString();
        return job_.name;
    };
    // The log's measures are filled before the evaluation prepares its run.
    steps.prepare = [this] {
        log_.FillMeasures();
        evaluation_.prepareRun();
    };
    steps.processFrame
        = [this](std::string_view frame) { heads_.protocol().ProcessMeasurementFrame(frame, false); };
    // Turns the model's SimulationFill mode on or off around a replay fill.
    steps.setFilling = [this](bool on) { model_.modes.SimulationFill = on; };
    return steps;
}

ConsoleAssembly::ConsoleAssembly(const ProgramContext &context, HeadService &heads, MeasurementModel &model,
    QSqlDatabase db, TFrmMain &screen, ConsoleSurroundings surroundings, QObject *parent)
    : QObject(parent)
    , context_(context)
    , heads_(heads)
    , model_(model)
    , db_(db)
    , screen_(screen)
    , surroundings_(surroundings)
    , settings_(context.settingsStore)
    , updTimer_(200)
    , startTimer_(HeadArmingSequence::StartInterval)
    , multiTriggerTimer_(HeadArmingSequence::MultiTriggerInterval)
    , simTimer_(SimulationReplay::intervalForSpeed(
          context.settings().number(QStringLiteral("Simulationspeed"), 20)))
    , dialogs_(context, screen.frameDialogs())
    , stripNumbering_(model.tables)
    , record_(db, stripNumbering_, systemWallClock())
    , rows_(record_, job_)
    , recording_(context, heads, model)
    , log_(job_, readingClock_)
    , exports_([this] { return context_.settings().measFolder(); })
    , readingLink_(model, heads.link().clock())
    , lampEvents_(surroundings.lamp)
    , consoleLamp_(lampEvents_)
    , alarmLamp_(lampEvents_)
    , alarms_(readingClock_, readingLink_, alarmLamp_, &log_, readingLink_, context.texts)
    , alarmLink_(alarms_)
    , pressLink_(surroundings.press, surroundings.serial)
    , completion_(recording_.table())
    , recipeLink_(ConsoleRecipeLink::Parts {
          job_, record_, model, heads.protocol(), heads.link().clock(), db, context, screen.frameDialogs() })
    // Made later: the charts and the stripe view.
    , evaluation_(EvaluationPeers { job_, alarms_, readingLink_, readingLink_, &log_, nullptr, nullptr,
          pressLink_, completion_, &recipeLink_, model, readingClock_, context.texts })
    , figures_(evaluation_, model)
    , evaluationLink_(evaluation_)
    , replayConsumer_(evaluation_)
    , simulation_(heads.protocol(), model)
    , configLink_(*this)
    , simulationLink_(*this)
    , colourDefaults_(job_)
{
    // One copy of the settings serves all the reads in this constructor.
    Settings settings = context_.settings();
    // The stored update interval replaces the 200 ms given to the timer at construction.
    updTimer_.setInterval(settings.updatetimer());
    reloadStripTables();
    connect(&record_, &JobRecord::failureReported, this,
        [this](int message, const QString &detail) { context_.reportFailure(message, detail); });
    connect(&record_, &JobRecord::lineLogged, this,
        [this](const QString &line) { context_.logs.writeErrlog(line); });

    if (surroundings_.data) {
        QString error;
        // A missing or failing error table is only reported on stderr, and construction continues.
        if (!ErrorTable::ensure(*surroundings_.data, settings.language(), &error))
            QTextStream(stderr) << "Tintor: error table: " << error << '\n';
    }
    log_.setStatisticsSource(&figures_);
    // The log's grid headers follow the language.
    const auto logHeaders
        = [this] { log_.applyHeaderTexts([this](int nr) { return context_.message(nr); }); };
    // Headers are applied once now and again every time the language changes.
    logHeaders();
    connect(&context_.texts, &LanguageTexts::languageApplied, this, logHeaders);
    // The job's row keeps the statistics of the log at the job's end.
    rows_.setStatistics([this] {
        // The count passed is the log's measure rows plus one. For example, 40 rows give 41.
        return JobRecordRows::Statistics { log_.statisticsRows(), int(log_.measures().rows.size()) + 1 };
    });
    log_.setReportSink(&exports_);
    exports_.setPreview(&previews_);
    // The log reads the shared flag through a pointer, so later changes to it apply without
    // resetting the option.
    log_.setReportsDisabledFlag(&context_.flags.reportsDisabled);
    // An export that cannot write its files names the folder and the reason; the log keeps the job
    // so that the export can be tried again from the log screen.
    connect(&exports_, &JobExportService::failed, this,
        [this](const QString &message) { context_.reportError(message); });
    // The export after "Stop" runs off the user-interface thread; its window can cancel it.
    exportProgress_ = std::make_unique<ExportProgressWindow>(exports_);
    connect(&exports_, &JobExportService::finished, this, [this](const ExportOutcome &outcome) {
        // A cancelled export is not an error. Only an unwritten CSV from an uncancelled run is
        // logged.
        if (!outcome.csvWritten && !outcome.cancelled)
            context_.logs.writeErrlog(QStringLiteral("Error 20.1 Save CSV ") + outcome.paths.csvFile);
    });
    loadErrorTexts();
    // Both run before the cycle, the stripe view and the charts exist. That is why applySettings
    // checks charts_ and stripes_ for null.
    applySettings();

    ConsoleCycle::Outputs outputs;
    outputs.dialogs = &dialogs_;
    outputs.jobRows = &rows_;
    outputs.recording = &recording_;
    outputs.readings = &evaluationLink_;
    outputs.measurements = &evaluationLink_;
    outputs.references = &evaluationLink_;
    outputs.alarms = &alarmLink_;
    outputs.press = &pressLink_;
    outputs.lamp = &consoleLamp_;
    outputs.recipeEditor = &recipeLink_;
    outputs.colourDefaults = &colourDefaults_;
    outputs.log = &log_;
    // Made later in the start: the configuration opener (attachConfiguration).
    cycle_ = std::make_unique<ConsoleCycle>(job_, model_, heads_.link(), heads_.protocol(),
        heads_.link().clock(), settings_, context_.texts, updTimer_, startTimer_, multiTriggerTimer_,
        outputs);
    // These peers can reach the cycle only after it has been created.
    readingLink_.attach(cycle_.get());
    recipeLink_.attach(cycle_.get());
    recipeLink_.attachEvaluation(&evaluation_);
    recipeLink_.attachSimulation(&simulation_);
    recipeLink_.settingsLog = [this](const QString &line) { log_.addSettingsLine(line); };
    // The replay consumer and the protocol's simulation are cleared again in the destructor.
    model_.setConsumer(ConsumerMode::SimulationFill, &replayConsumer_);
    // A recorded table replays through the head protocol's line input while it is open.
    heads_.protocol().setSimulation(&simulation_);
    connect(&simTimer_, &ConsoleTimer::timeout, &simulation_, &SimulationReplay::TimerSimTimer);
    connect(&simulation_, &SimulationReplay::openFailed, this,
        [this](const QString &reason) { context_.reportError(reason); });
    // The replay's running state starts and stops the simulation timer through setEnabled.
    connect(&simulation_, &SimulationReplay::runningChanged, &simTimer_, &ConsoleTimer::setEnabled);
    connect(
        &simulation_, &SimulationReplay::lastRecordReached, this, [this] { evaluation_.clearHistories(); });
    cycle_->arming().simulationTimer = &simTimer_;
    // The cycle is created from the stored absolute, reflection, head count (Mkcount) and colour
    // count (Vcount) settings.
    cycle_->create(settings.absolute(), settings.reflection(), settings.mkcount(), settings.storedVcount());
    cycle_->setIdentification(&heads_.identification().identification());
    connect(cycle_.get(), &ConsoleCycle::runPrepared, this, [this] { evaluation_.prepareRun(); });
    connect(cycle_.get(), &ConsoleCycle::exiting, this, [this] { consoleLamp_.programExit(); });
    // A pending template runs at most once. The name is cleared before the run, so a later show
    // does not repeat it.
    connect(cycle_.get(), &ConsoleCycle::shown, this, [this] {
        if (pendingTemplate_.isEmpty())
            return;
        const QString name = pendingTemplate_;
        pendingTemplate_.clear();
        QString error;
        if (!runTemplate(name, error)) {
            QTextStream(stderr) << "Tintor: --run-template " << name << ": " << error << '\n';
            context_.dialogs.error(error);
        } else if (startRun_) {
            cycle_->btnOKClick();
        }
    });
    // The log keeps the distance the engine last showed for the measurement report; the console's
    // reset to zero at the job's end is not a distance of the job.
    connect(cycle_.get(), &ConsoleCycle::distanceShown, this,
        [this](const QString &text) { log_.setTotalDistance(text); });
    // Records that could not be written at the job's end are told among the job's events (and so in
    // its report), with where they were kept.
    connect(&recording_.table(), &MeasurementTable::recordsNotStored, this,
        [this](qint64 count, const QString &file) {
            // An empty file name records the measurements as lost. Otherwise the event names the
            // file that keeps them.
            log_.addEvent(file.isEmpty()
                    ? QStringLiteral("%1 measurements not written into the measurement table: lost")
                          .arg(count)
                    : QStringLiteral("%1 measurements not written into the measurement table: kept in %2")
                          .arg(count)
                          .arg(file));
        });
    // A head link that goes down or comes back is written into the error and the connection log.
    connect(cycle_.get(), &ConsoleCycle::headLinkLogged, this, [this](const QString &line) {
        // The same line goes into both the error log and the connection log.
        context_.logs.writeErrlog(line);
        context_.logs.connlog().add(line);
    });
    // The status line tells while the job's records are not written.
    connect(&recording_.table(), &MeasurementTable::writeFailingChanged, this, [this](bool failing) {
        // The flag is stored in the run state, and the refresh lets the status line show that
        // records are not being written.
        cycle_->state().recordsNotWritten = failing;
        cycle_->notifyChanged();
    });
    // The status light and the status line follow the alarms.
    connect(&alarms_, &AlarmRegistry::statusChanged, this, [this](const QString &text, const QColor &colour) {
        // The status light takes both the alarm text and its colour. The status line below works
        // the same way.
        cycle_->display().statusLightText = text;
        cycle_->display().statusLightColour = colour;
        cycle_->notifyChanged();
    });
    connect(
        &alarms_, &AlarmRegistry::statusLineChanged, this, [this](const QString &text, const QColor &colour) {
            cycle_->display().statusText = text;
            cycle_->display().statusColour = colour;
            cycle_->notifyChanged();
        });
    // The stripe view must come first, because makeCharts connects to the stripe view's
    // trend-chart requests.
    makeStripeView();
    makeCharts();
    screen.attachConsole(cycle_.get());
    screen.attachStripes(stripeScreen_);
    screen.attachAlarmList(alarms_.alarmList());
    // The press link pictures and its error text, the lamp's lights.
    PressSender &press = surroundings_.press;
    connect(&press, &PressSender::linkStateChanged, &screen, &TFrmMain::showPressLink);
    connect(&press, &PressSender::errorTextChanged, &screen, &TFrmMain::showPressError);
    // The screen starts from the current press and lamp values, because the signals report only
    // later changes.
    screen.showPressLink(press.connectedShown());
    screen.showPressError(press.errorText());
    // The serial channel: its port open or not.
    if (SerialPressOutput *serial = surroundings_.serial)
        connect(serial, &SerialPressOutput::portStateChanged, &screen, &TFrmMain::showPressLink);
    connect(cycle_.get(), &ConsoleCycle::errorTextChanged, &screen, &TFrmMain::showPressError);
    connect(&surroundings_.lamp, &LampDriver::lightsChanged, &screen, &TFrmMain::showLampLights);
    screen.showLampLights(surroundings_.lamp.lightsText());
}

ConsoleAssembly::~ConsoleAssembly()
{
    // The evaluation drops its pointers before the windows they feed are deleted.
    evaluation_.setStripes(nullptr);
    evaluation_.setCharts(nullptr);
    delete timeWindow_;
    delete chartScreen_;
    delete spectrumScreen_;
    delete stripeScreen_;
    // The timer is stopped, and the protocol and model lose their pointers to this object's replay
    // before those members are destroyed.
    simTimer_.stop();
    heads_.protocol().setSimulation(nullptr);
    model_.setConsumer(ConsumerMode::SimulationFill, nullptr);
}

// The stripe view follows the console: the compact display while a job is ready, the run display
// from Run on, and nothing in reference set-up or without a job.
void ConsoleAssembly::makeStripeView()
{
    const Settings settings = context_.settings();
    ConsoleCycle &cycle = *cycle_;
    // The view shares the cycle's panels, state and display, so it can exist only after the cycle.
    stripes_ = std::make_unique<StripeView>(
        StripePeers { job_, cycle.panels(), cycle.state(), cycle.display(), evaluation_, context_.texts },
        settings.minlength());
    stripes_->setMinLength(settings.minlength());
    stripes_->setDeviationInDensity(settings.diffUnit() == 1);
    evaluation_.setStripes(stripes_.get());
    // "Edit" opens a field's colour settings, the recipe editor's.
    stripes_->setFieldSettings(&recipeLink_);
    stripeScreen_ = new TFrmStripe(*stripes_, context_.texts, screen_.hatch(), &screen_);
    // An accepted job starts with the compact stripe display.
    connect(&cycle, &ConsoleCycle::jobAccepted, this, [this] {
        stripes_->SetStripeDisplay(false);
        stripes_->ShowStripeHeads();
    });
    connect(&cycle, &ConsoleCycle::runPrepared, this, [this] { stripes_->prepareRun(); });
    connect(&cycle, &ConsoleCycle::runEnded, this, [this] { stripes_->hideView(); });
    connect(&cycle, &ConsoleCycle::changed, this, [this] {
        const ConsoleDisplay &d = cycle_->display();
        // The compact display closes when OK is hidden, which is every mode except ready. The run
        // display closes without a job or when set-up is visible, which is reference set-up.
        const bool compactOut = !stripes_->runDisplay() && !d.isVisible(ConsoleControl::btnOK);
        const bool runOut = stripes_->runDisplay()
            && (!cycle_->state().jobLoaded() || d.isVisible(ConsoleControl::btnSetupColor));
        if (stripes_->visible() && (compactOut || runOut))
            stripes_->hideView();
        // The stripe window's Continue button mirrors the console's Continue button.
        stripeScreen_->showContinue(d.isVisible(ConsoleControl::btnCont));
    });
    connect(stripeScreen_, &TFrmStripe::continuePressed, this, [this] {
        // The stripe window's Continue goes to the supervisor's handler, the same one the
        // console's button uses.
        cycle_->supervisor().btnContClick();
        cycle_->notifyChanged();
    });
    connect(stripes_.get(), &StripeView::changed, &screen_, &TFrmMain::refresh);
}

// The trend chart opens from a colour panel or a cell of the run display while running, follows
// the readings and closes at Run and at the job's end.
void ConsoleAssembly::makeCharts()
{
    ConsoleCycle &cycle = *cycle_;
    charts_ = std::make_unique<TrendCharts>(
        ChartPeers { job_, evaluation_, cycle.panels(), cycle.state(), cycle.display(), context_.texts });
    // The charts get their settings now. applySettings updates them again on later changes.
    charts_->setSettings(ChartSettings::fromSettings(context_.settings()));
    charts_->setReflectionStore([this](bool on) { context_.settings().setReflection(on); });
    evaluation_.setCharts(charts_.get());
    const ChartPlaces places { &screen_, screen_.PanelStatus, screen_.PanelMain, screen_.PanelBottom,
        screen_.ImgNexo };
    chartScreen_ = new TFrmChart(*charts_, places, context_.texts);
    spectrumScreen_ = new TFrmSpecChart(*charts_, places);
    timeWindow_ = new TFrmTime(*charts_, screen_.PanelMain, &screen_);
    connect(chartScreen_, &TFrmChart::historyRequested, timeWindow_, &TFrmTime::showHistory);
    // Both the stripe cells and the main screen's colour panels open the same chart.
    const auto open = [this](int field, int head) { charts_->ShowTrendChart(field, head); };
    connect(stripes_.get(), &StripeView::trendChartRequested, this, open);
    connect(&screen_, &TFrmMain::trendChartRequested, this, open);
    // Runs on both open and close, so the stripe window and the console always know whether a
    // chart is shown.
    const auto shown = [this] {
        stripeScreen_->setChartShown(charts_->isOpen());
        cycle_->notifyChanged();
    };
    connect(charts_.get(), &TrendCharts::opened, this, shown);
    connect(charts_.get(), &TrendCharts::closed, this, shown);
    connect(&cycle, &ConsoleCycle::runPrepared, this, [this] { charts_->prepareRun(); });
    connect(&cycle, &ConsoleCycle::runEnded, this, [this] { charts_->CloseTrendChart(); });
}

void ConsoleAssembly::setFieldSettingsOpener(FieldEditorOpener *opener)
{
    // Needs the stripe view, which the constructor has already made.
    stripes_->setFieldSettings(opener);
}

TFrmLog &ConsoleAssembly::openLogScreen()
{
    // The log screen is made on the first request and then reused, shown and raised each time.
    if (!logScreen_)
        logScreen_ = std::make_unique<TFrmLog>(log_, exports_, context_.settingsStore);
    logScreen_->show();
    logScreen_->raise();
    return *logScreen_;
}

void ConsoleAssembly::attachConfiguration(ConfigurationOpener *configuration)
{
    // The cycle and the recipe link get the same configuration opener.
    cycle_->setConfiguration(configuration);
    recipeLink_.attachConfiguration(configuration);
}

void ConsoleAssembly::applySettings()
{
    Settings settings = context_.settings();
    alarms_.setSettings(AlarmSettings::fromSettings(settings));
    evaluation_.setSettings(EvaluationSettings::fromSettings(settings));
    // Charts and stripes are null during the constructor's first call, and updated only on later
    // calls.
    if (charts_)
        charts_->setSettings(ChartSettings::fromSettings(settings));
    if (stripes_) {
        stripes_->setMinLength(settings.minlength());
        stripes_->setDeviationInDensity(settings.diffUnit() == 1);
    }
    surroundings_.press.setOptions(pressOptionsFrom(settings));
    model_.pressConnected = settings.system();
    model_.densitiesOnly = settings.densonly();
    updTimer_.setInterval(settings.updatetimer());
    JobLogOptions log;
    log.inch = settings.unit() == 1;
    const QString custom = context_.message(200);
    // Message 200 names the custom strip. When it is empty, "C" is used.
    log.customStripText = custom.isEmpty() ? QStringLiteral("C") : custom;
    log.company = settings.company();
    const QString logo = settings.imglogo();
    // An empty logo path or "None", in any case, leaves the report without a logo.
    if (!logo.isEmpty() && logo.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0)
        log.logo = QImage(logo);
    log.memoCaptions = MemoLabels::load().caption;
    log.printEvents = settings.eventsPrinted();
    log.printSettings = settings.settingsPrinted();
    log.printAlarms = settings.alarmsPrinted();
    log_.setOptions(log);
}

void ConsoleAssembly::loadErrorTexts()
{
    // Without the data surroundings, the alarms keep the entries they already have.
    if (!surroundings_.data)
        return;
    QString error;
    const QList<ErrorTableRow> rows = ErrorTable::load(QStringLiteral("db"), &error);
    // The error is printed only when the load returned no rows. The rows are still handed on, even
    // if empty.
    if (rows.isEmpty() && !error.isEmpty())
        QTextStream(stderr) << "Tintor: error table: " << error << '\n';
    alarms_.loadEntries(rows);
}

void ConsoleAssembly::runTemplateWhenShown(const QString &name, bool startRun)
{
    // The template runs later, when the cycle signals that the console is shown.
    pendingTemplate_ = name;
    startRun_ = startRun;
}

bool ConsoleAssembly::runTemplate(const QString &name, QString &error)
{
    JobRecipe loaded;
    if (!TemplateJob::Load(db_, record_, name, loaded, error))
        return false;
    const QString runName = TemplateJob::RunName(name, QDateTime::currentDateTime());
    // A run name that already exists refuses the template before job_ is touched.
    if (record_.NameExists(runName)) {
        error = QStringLiteral("a job named \"%1\" exists already").arg(runName);
        return false;
    }
    JobRecipe &job = job_;
    job = loaded;
    // Accepted as the recipe editor's "New" accepts a template.
    const QString code
        = AcceptJob(job, AcceptedTemplate(job, runName, std::clamp(model_.headCount, 1, 4)), recipeLink_);
    cycle_->acceptJob(runName, code);
    return true;
}

} // namespace tintor
