/*
 * Runs the measuring console's job cycle: the constructor ties the panels, modes, services, arming
 * and supervisor together over the shared run state and display values, and registers this object
 * with the model and protocol. Head link and protocol signals mark heads lost or present, and the
 * button handlers load, start, stop, reset and shut down a job. The calls usually come in this
 * order: create sets the head and unit counts, show resets the console once, acceptJob loads a
 * job, btnOKClick starts the run, and StopJob or endRecord end it. Nearly every change ends with
 * changed(), so the view redraws from the display values.
 */
#include "ConsoleCycle.h"

#include "HeadClock.h"
#include "HeadLink.h"
#include "HeadProtocol.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"

#include <QCoreApplication>
#include <algorithm>

namespace tintor
{

namespace
{

using C = ConsoleControl;

// Lets queued events such as repaints and the wait dialog run between the long steps of ending a
// job.
void pumpMessages()
{
    QCoreApplication::processEvents();
}

} // namespace

// Each output in outputs may be null, and every use below checks it; the outputs are handed to
// services_ and panels_ only after all members are built.
ConsoleCycle::ConsoleCycle(JobRecipe &job, MeasurementModel &model, HeadLink &link, HeadProtocol &protocol,
    HeadClock &clock, const ConsoleSettings &settings, const LanguageTexts &texts, ConsoleTimer &updTimer,
    ConsoleTimer &startTimer, ConsoleTimer &multiTriggerTimer, Outputs outputs, QObject *parent)
    : QObject(parent)
    , job_(job)
    , model_(model)
    , link_(link)
    , protocol_(protocol)
    , clock_(clock)
    , settings_(settings)
    , updTimer_(updTimer)
    , out_(outputs)
    , panels_(job, state_, display_, texts)
    , modes_(state_, display_, panels_, settings)
    , services_ { state_, display_, job, model, link, protocol, clock, settings, panels_, modes_, texts }
    , arming_(services_, startTimer, multiTriggerTimer)
    , supervisor_(services_, arming_)
{
    services_.lamp = out_.lamp;
    services_.press = out_.press;
    services_.alarms = out_.alarms;
    services_.log = out_.log;
    services_.dialogs = out_.dialogs;
    services_.configuration = out_.configuration;
    panels_.setMeasurements(out_.measurements);
    panels_.setReferenceStore(out_.references);
    panels_.setEventLog(out_.log);
    panels_.setDialogs(out_.dialogs);
    panels_.setColourDefaults(out_.colourDefaults);
    panels_.setAlarms(out_.alarms);
    // The destructor clears these three registrations, so the model and protocol are not left
    // calling a destroyed cycle.
    model_.setConsumer(ConsumerMode::Measuring, this);
    model_.setDistanceDisplay(this);
    protocol_.setRunState(this);
    connect(&protocol_, &HeadProtocol::headSilent, this, &ConsoleCycle::headFellSilent);
    // Only a head's return is handled here; its loss arrives through headSilent.
    connect(&protocol_, &HeadProtocol::headPresenceChanged, this, [this](int position, bool present) {
        if (present)
            headAnsweredAgain(position);
    });
    connect(&link_, &HeadLink::linkLost, this, &ConsoleCycle::headLinkLost);
    connect(&link_, &HeadLink::linkUp, this, &ConsoleCycle::headLinkUp);
    // On each update tick the supervisor runs first, and then the view is told to redraw.
    connect(&updTimer_, &ConsoleTimer::timeout, this, [this] {
        supervisor_.UpdTimerTimer();
        emit changed();
    });
    connect(&startTimer, &ConsoleTimer::timeout, this, &ConsoleCycle::changed);
    connect(&multiTriggerTimer, &ConsoleTimer::timeout, this, &ConsoleCycle::changed);
    // The console starts in mode 2, the normal mode.
    ApplyShowMode(2, {}, display_, texts);
}

ConsoleCycle::~ConsoleCycle()
{
    model_.setConsumer(ConsumerMode::Measuring, nullptr);
    model_.setDistanceDisplay(nullptr);
    protocol_.setRunState(nullptr);
}

// A reading reaches the output only while recording, but it is reported as taken in every case.
bool ConsoleCycle::takeReading(const PatchReading &reading)
{
    if (state_.recording && out_.readings)
        out_.readings->AddReading(reading);
    return true;
}

void ConsoleCycle::showDistance(double distance, DistanceUnit unit)
{
    display_.distance = FormatDistance(distance, unit);
    emit distanceShown(display_.distance);
}

void ConsoleCycle::create(int absolute, bool reflection, int mkcount, int vcount)
{
    // An absolute setting of 1 stores reference "0"; any other value, 0 included, stores "1".
    state_.densityReference = absolute == 1 ? QStringLiteral("0") : QStringLiteral("1");
    state_.reflectanceDisplay = reflection;
    display_.hide(C::lCont);
    state_.headCount = HeadCountFromSetting(mkcount);
    state_.colourUnits = ColourUnitsFromSetting(vcount);
    model_.headCount = state_.headCount;
    state_.webStopped = false;
    state_.statusLocked = 0;
}

void ConsoleCycle::show()
{
    // Only the first show resets the console. Every show restarts each head's tick at now and
    // starts the update timer.
    if (!shownOnce_) {
        shownOnce_ = true;
        ResetConsole();
    }
    const uint32_t now = clock_.tick();
    for (int p = 0; p < HeadPositions; ++p)
        link_.setHeadTick(p, now);
    updTimer_.start();
    if (out_.press)
        out_.press->setLastPipeCallTick(now);
    emit changed();
    emit shown();
}

void ConsoleCycle::ShowMode(int mode)
{
    modes_.ShowMode(mode);
    emit changed();
}

void ConsoleCycle::colourAssignedPanels()
{
    // Heads and units are counted from 1. A field outside 1..PatchSlots, such as 0 for an
    // unassigned panel, leaves the button Silver.
    for (int h = 1; h <= HeadPositions; ++h)
        for (int u = 1; u <= ColourPanels::Units; ++u) {
            const int f = panels_.Sysfield(u, h);
            panels_.slot(u, h).buttonColour = f >= 1 && f <= PatchSlots
                ? ColourPanels::fromColourValue(job_.field(h, f).colour)
                : ConsoleColours::Silver;
        }
}

// The name and code go into both the run state and the job, the panels are coloured from the job's
// fields, and then mode 3 is shown.
void ConsoleCycle::acceptJob(const QString &name, const QString &code)
{
    state_.jobName = name;
    state_.jobCode = code;
    job_.name = name;
    job_.code = code;
    display_.recipe = name;
    colourAssignedPanels();
    ShowMode(3);
    emit jobAccepted();
}

void ConsoleCycle::allowStripButton(bool allowed)
{
    // Only the normal mode of a loaded job offers the button; the other modes decide it themselves.
    if (state_.jobLoaded() && state_.mode == 2) {
        display_.show(C::btnStripe, allowed);
        emit changed();
    }
}

void ConsoleCycle::editorClosedWithoutJob()
{
    // Also after "Back": the job that stood ready is given up, so that neither Exit nor the panels
    // take the idle console for one with a job.
    state_.jobName.clear();
    state_.jobCode.clear();
    display_.recipe.clear();
    ShowMode(2);
    if (out_.alarms)
        out_.alarms->refreshStatusLight();
}

void ConsoleCycle::btnStartClick()
{
    // Ignored while busy or when no recipe editor is attached.
    if (display_.busy || !out_.recipeEditor)
        return;
    out_.recipeEditor->openRecipeEditor(false);
    if (out_.dialogs)
        out_.dialogs->closeWait();
}

void ConsoleCycle::btnBackClick()
{
    if (!out_.recipeEditor)
        return;
    panels_.cancelPendingAssignment();
    out_.recipeEditor->openRecipeEditor(true);
}

// Every head's data tick is set to now before any check, so time spent before the run starts does
// not count as head silence.
void ConsoleCycle::btnOKClick()
{
    const uint32_t now = clock_.tick();
    for (HeadState &head : model_.heads)
        head.lastDataTick = now;
    panels_.cancelPendingAssignment();
    // Without any assigned panel no run starts; message 17 is shown instead.
    if (!panels_.HasAssignedPanels()) {
        if (out_.dialogs)
            out_.dialogs->inform(17);
        emit changed();
        return;
    }
    // Checked after the message case, so a busy console still reports the missing panels.
    if (display_.busy || arming_.busy())
        return;
    // The console stays busy and disabled until every preparation step below is done.
    display_.busy = true;
    display_.enabled = false;
    display_.hide(C::lCont);
    emit changed();
    panels_.BuildFieldColourMap();
    if (out_.recording)
        out_.recording->openTable(state_.jobCode);
    panels_.PrepareRun();
    emit runPrepared();
    if (out_.jobRows)
        out_.jobRows->createJobRow();
    if (out_.log)
        out_.log->clearRunGrids();
    display_.statusLightColour = ConsoleColours::Lime;
    display_.statusLightText = QStringLiteral("OK");
    modes_.ShowMode(2);
    if (out_.press && settings_.printSystem())
        out_.press->reopenSerialPort();
    if (out_.log)
        out_.log->resetStatistics();
    model_.modes.Measuring = true;
    arming_.StartHeads(false, true);
    // When the settings ask for the lamp, it is switched off and then on again.
    if (settings_.lampOn()) {
        services_.setLamp(0);
        services_.setLamp(1);
    }
    display_.contCaption = services_.texts.message(265);
    display_.contHint = services_.texts.message(266);
    display_.show(C::btnCont);
    state_.paused = false;
    state_.webStopped = false;
    state_.jobRunning = true;
    state_.pauseRequested = 0;
    state_.statusLocked = 0;
    display_.busy = false;
    for (HeadState &head : model_.heads)
        head.repeatCount = 0;
    model_.counters.highestRepeatCount = 0;
    display_.enabled = true;
    // A second tick is taken after the preparation, and the silence counters are cleared, so a
    // slow preparation is not taken for silent heads.
    const uint32_t later = clock_.tick();
    for (HeadState &head : model_.heads) {
        head.lastDataTick = later;
        head.silenceCounter = 0;
    }
    emit changed();
}

void ConsoleCycle::btnStopClick()
{
    // In colour setup (the setup exit button is shown), Stop only returns to mode 2 without
    // asking; otherwise message 79 must be confirmed before the job stops. In both cases the job
    // no longer counts as running.
    if (display_.isVisible(C::btnSetupColor)) {
        modes_.ShowMode(2);
    } else {
        if (out_.dialogs && !out_.dialogs->confirm(79))
            return;
        display_.hide(C::btnCont);
        StopJob();
    }
    state_.jobRunning = false;
    display_.statusText = services_.texts.message(271);
    display_.statusColour = ConsoleColours::Lime;
    emit changed();
}

// Ends the recording part of a run: it clears the recording and measuring flags, empties the press
// send list, closes the job row, logs event 123 and forgets the job.
void ConsoleCycle::endRecord()
{
    display_.panelStatusColour = ConsoleColours::Silver;
    display_.panelMainColour = ConsoleColours::Silver;
    state_.recording = false;
    model_.modes.Measuring = false;
    if (out_.press) {
        out_.press->stopSendTimer();
        out_.press->clearSendList();
    }
    display_.statusText = services_.texts.message(271);
    display_.statusColour = ConsoleColours::Lime;
    pumpMessages();
    if (out_.jobRows)
        out_.jobRows->endJob();
    services_.event(123);
    state_.jobName.clear();
    state_.jobCode.clear();
    display_.recipe.clear();
    if (out_.recording)
        out_.recording->stopRecording();
}

// The steps run in this order: the timers stop, the wait dialog shows, the record ends, the
// console resets, the lamp goes off and the report runs; then the head protocol connects again.
void ConsoleCycle::StopJob()
{
    if (out_.press)
        out_.press->stopSendTimer();
    // The arming of the heads ends with the job: no head is armed for a job that has ended.
    arming_.StartTimer().stop();
    arming_.StartMultiTriggerTimer().stop();
    // Remembered, so that an update timer that was already stopped before the job ended stays
    // stopped.
    const bool updRunning = updTimer_.isActive();
    updTimer_.stop();
    display_.busy = true;
    display_.enabled = false;
    if (out_.dialogs)
        out_.dialogs->showWait(91);
    emit changed();
    endRecord();
    ResetConsole();
    services_.setLamp(0);
    pumpMessages();
    if (out_.log)
        out_.log->endOfJobReport(settings_.showReport());
    pumpMessages();
    if (updRunning)
        updTimer_.start();
    protocol_.Connect();
    if (out_.dialogs)
        out_.dialogs->closeWait();
    display_.enabled = true;
    display_.busy = false;
    emit runEnded();
    emit changed();
}

void ConsoleCycle::headFellSilent(int position)
{
    // Only counted heads are supervised: with headCount 2, positions 2 and above are ignored.
    if (position < 0 || position >= std::min(state_.headCount, HeadPositions))
        return;
    const size_t i = static_cast<size_t>(position);
    // A head taken out of supervision stays out of it until the console is reset.
    if (state_.headDisabled[i])
        return;
    // In simulation the loss is recorded but not shown.
    if (!state_.simulation)
        display_.headLostShown[i] = true;
    // Marked lost, so that its next frame shows it present again and clears the error.
    state_.headLost[i] = 1;
    state_.headError = true;
    if (out_.alarms)
        out_.alarms->setLostHead(position + 1);
    emit errorTextChanged(HeadProtocol::SilentHeadText(services_.texts, position));
    emit changed();
}

void ConsoleCycle::headAnsweredAgain(int position)
{
    if (position < 0 || position >= HeadPositions)
        return;
    const size_t i = static_cast<size_t>(position);
    const bool wasLost = state_.headLost[i] != 0;
    if (wasLost) {
        state_.headLost[i] = 0;
        display_.headLostShown[i] = false;
        if (!state_.simulation)
            display_.headPresentShown[i] = true;
    }
    // The head error is cleared only when no supervised counted head is still lost. For example,
    // if heads 0 and 1 are lost and head 0 answers, this returns early and the error stays.
    for (int p = 0; p < std::min(state_.headCount, HeadPositions); ++p)
        if (state_.headLost[static_cast<size_t>(p)] != 0 && !state_.headDisabled[static_cast<size_t>(p)])
            return;
    state_.headError = false;
    // The alarm for the lost head is cleared only when this head had been lost.
    if (wasLost && out_.alarms)
        out_.alarms->clearLostHead();
    emit changed();
}

void ConsoleCycle::headLinkLost()
{
    // Repeated loss signals are ignored, so the first loss keeps its time and is logged once.
    if (state_.headLinkLost)
        return;
    state_.headLinkLost = true;
    state_.headLinkLostTick = clock_.tick();
    supervisor_.showHeadLinkState();
    emit headLinkLogged(QStringLiteral("Head link lost (%1): no data from the heads")
                            .arg(HeadLink::deviceText(link_.deviceNumber())));
    emit changed();
}

void ConsoleCycle::headLinkUp()
{
    if (!state_.headLinkLost)
        return;
    state_.headLinkLost = false;
    // The elapsed milliseconds become seconds with one decimal, for example 2500 ms gives "after
    // 2.5 s".
    const double seconds = HeadClock::elapsed(state_.headLinkLostTick, clock_.tick()) / 1000.0;
    supervisor_.showHeadLinkState();
    emit headLinkLogged(QStringLiteral("Head link back (%1) after %2 s")
                            .arg(HeadLink::deviceText(link_.deviceNumber()))
                            .arg(seconds, 0, 'f', 1));
    emit changed();
}

void ConsoleCycle::btnResetClick()
{
    display_.statusText = services_.texts.message(271);
    display_.statusColour = ConsoleColours::Lime;
    // Done before the busy check, so even a busy console resets its status text and brings every
    // disabled head back into supervision.
    state_.headDisabled = {};
    if (display_.busy)
        return;
    display_.busy = true;
    display_.enabled = false;
    state_.recording = false;
    model_.modes.Measuring = false;
    state_.jobName.clear();
    state_.jobCode.clear();
    display_.recipe.clear();
    ResetConsole();
    display_.busy = false;
    display_.enabled = true;
    emit changed();
}

void ConsoleCycle::ResetConsole()
{
    // The link is closed first; the protocol connects again further down.
    if (link_.connected())
        link_.Disconnect();
    display_.distance = FormatDistance(0, model_.unit);
    display_.show(C::btnPos);
    if (out_.alarms) {
        out_.alarms->resetAlarmList();
        out_.alarms->clearLostHead();
    }
    // Gray, as the idle console shows it (the light has no alarm level yet).
    display_.statusLightColour = ConsoleColours::Gray;
    display_.statusLightText = QStringLiteral("OK");
    panels_.clearPanels();
    if (out_.alarms)
        out_.alarms->clearErrorEntries();
    modes_.ShowMode(2);
    protocol_.Connect();
    if (out_.press && settings_.printSystem())
        out_.press->reopenSerialPort();
    services_.setLamp(0);
    emit changed();
}

void ConsoleCycle::btnPosClick()
{
    if (display_.busy)
        return;
    // After a 200 ms wait the protocol connects again, and each of the headCount heads gets a
    // position query.
    link_.Wait(200);
    protocol_.Connect();
    for (int p = 0; p < state_.headCount; ++p)
        protocol_.SendPositionQuery(p);
    emit changed();
}

bool ConsoleCycle::ShutdownConsole(bool confirm)
{
    // The press send list is emptied even when the shutdown is then refused.
    if (out_.press)
        out_.press->clearSendList();
    // Returns false while busy or when message 60 is declined; true means the console is ready to
    // exit.
    if (display_.busy)
        return false;
    panels_.cancelPendingAssignment();
    if (confirm) {
        if (out_.dialogs && !out_.dialogs->confirm(60))
            return false;
        display_.enabled = false;
        display_.busy = true;
        if (out_.dialogs)
            out_.dialogs->showWait(90);
    }
    updTimer_.stop();
    arming_.StartTimer().stop();
    arming_.StartMultiTriggerTimer().stop();
    if (out_.press)
        out_.press->stopSendTimer();
    // A loaded job whose OK button is no longer shown has its record ended, the console reset and
    // the link closed. The report is then made without being shown.
    if (state_.jobLoaded() && !display_.isVisible(C::btnOK)) {
        endRecord();
        ResetConsole();
        link_.Disconnect();
        pumpMessages();
        if (out_.log)
            out_.log->endOfJobReport(false);
        pumpMessages();
    }
    if (confirm && out_.dialogs)
        out_.dialogs->closeWait();
    display_.busy = false;
    display_.enabled = true;
    // Without confirmation the lamp is left as it is.
    if (confirm)
        services_.setLamp(0);
    emit exiting();
    emit changed();
    return true;
}

void ConsoleCycle::btnColorSetupClick()
{
    // Mode 1 is shown only when the panels accept entering colour setup.
    if (panels_.btnColorSetupClick())
        modes_.ShowMode(1);
    emit changed();
}

void ConsoleCycle::btnSetupColorExitClick()
{
    modes_.ShowMode(2);
    // Refused edits are emptied only after mode 2 has been shown.
    panels_.emptyRefusedEdits();
    emit changed();
}

void ConsoleCycle::btnAutoClick()
{
    // References are taken automatically only after message 61 is confirmed.
    if (out_.dialogs && !out_.dialogs->confirm(61))
        return;
    panels_.takeReferencesAutomatically();
    modes_.ShowMode(2);
    emit changed();
}

} // namespace tintor
