/*
 * Supervises a running job on each update tick. UpdTimerTimer keeps the press pipe alive and stops
 * the heads when unconsumed frames pile up. It then runs the checks in order: data silence and
 * lagging heads, silent heads, head assignment, and the head link picture. The checks share the
 * run state and display in ConsoleServices. A long silence pauses the run by itself, and a still
 * longer one requests the automatic pause. TogglePause pauses or resumes on pauseRequested, and a
 * resume re-arms the heads through HeadArmingSequence. The status click takes lost heads out of
 * supervision by disabling them.
 */
#include "RunSupervisor.h"

#include "HeadClock.h"
#include "HeadIdentification.h"
#include "HeadLink.h"
#include "HeadProtocol.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"

namespace tintor
{

namespace
{

using C = ConsoleControl;

// Tick differences go through HeadClock::elapsed rather than plain subtraction.
uint32_t since(uint32_t from, uint32_t now)
{
    return HeadClock::elapsed(from, now);
}

} // namespace

RunSupervisor::RunSupervisor(ConsoleServices &services, HeadArmingSequence &arming, QObject *parent)
    : QObject(parent)
    , s_(services)
    , arming_(arming)
{
}

QString RunSupervisor::laggingText(const LanguageTexts &texts, uint8_t mask)
{
    // Bit h of the mask names head h + 1: mask 0b0101 gives "<1><3>".
    QString text = QLatin1Char(' ') + texts.message(15) + QLatin1Char(' ');
    for (int h = 0; h < HeadPositions; ++h)
        if (mask & (1u << h))
            text += QStringLiteral("<%1>").arg(h + 1);
    return text + QStringLiteral(": ") + texts.message(270);
}

void RunSupervisor::setStatus(const QString &text, const QColor &colour)
{
    s_.display.statusText = text;
    s_.display.statusColour = colour;
}

void RunSupervisor::UpdTimerTimer()
{
    const uint32_t now = s_.clock.tick();
    const bool system = s_.settings.printSystem();
    s_.display.show(C::ImgPrint, system);
    s_.display.show(C::lPrintSys, system);
    // The press is refreshed only once its pipe has been quiet for more than 3000 ms.
    if (s_.press && s_.settings.opcActive() && system
        && since(s_.press->lastPipeCallTick(), now) > PipeRefreshAfter)
        s_.press->SendRefresh();
    if (s_.model.counters.unconsumedFrames > UnconsumedLimit) {
        s_.model.counters.unconsumedFrames = 0;
        // Too many unconsumed frames clear the count and stop every configured head.
        for (int h = 1; h <= s_.state.headCount; ++h)
            s_.protocol.SendStop(h);
    }
    // Supervision waits for a recipe and for neither the OK nor the colour setup button to be on
    // screen.
    if (!s_.display.recipe.isEmpty() && !s_.display.isVisible(C::btnOK)
        && !s_.display.isVisible(C::btnSetupColor))
        supervise(s_.clock.tick());
    silentHeads(s_.clock.tick());
    // Head assignment is looked at only outside recording and before any head error; silentHeads
    // sets that error.
    if (!s_.state.recording && !s_.state.headError)
        headAssignment(s_.clock.tick());
    showHeadLinkState();
    if (s_.alarms)
        s_.alarms->keepEmptyLastRow();
    QTimer &check = s_.protocol.TimerHeadsCheck();
    // The heads-check timer is started or stopped only when it differs from the setting, so a
    // running timer is not restarted.
    if (s_.settings.checkHeads() != check.isActive()) {
        if (s_.settings.checkHeads())
            check.start();
        else
            check.stop();
    }
}

void RunSupervisor::supervise(uint32_t now)
{
    ConsoleRunState &state = s_.state;
    ConsoleDisplay &display = s_.display;
    // The newest data of all configured heads: the one with the shortest time since.
    uint32_t latest = s_.model.heads[0].lastDataTick;
    for (int h = 2; h <= state.headCount; ++h) {
        const uint32_t tick = s_.model.heads[static_cast<size_t>(h - 1)].lastDataTick;
        if (since(tick, now) < since(latest, now))
            latest = tick;
    }
    const uint32_t quiet = since(latest, now);
    // The timeouts are set in seconds; negative values count as 0.
    const uint32_t continueAfter = static_cast<uint32_t>(std::max(0, s_.settings.continueTimeout())) * 1000u;
    const uint32_t stopAfter = static_cast<uint32_t>(std::max(0, s_.settings.stopTimeout())) * 1000u;

    if (quiet > continueAfter && state.pauseRequested == 0 && state.jobRunning) {
        if (state.paused) {
            // While the data stays away, every head is re-armed once every 60 s with trigger index
            // 0.
            if (since(state.resendTick, now) > ResendInterval) {
                state.resendTick = now;
                for (int h = 1; h <= HeadPositions; ++h)
                    arming_.ArmRunHead(h, false, 0);
            }
        } else {
            // Entering the automatic pause: the web counts as stopped and the lamp goes from state
            // 0 to 6.
            state.paused = true;
            state.webStopped = true;
            state.resendTick = now;
            display.contText = s_.texts.message(273);
            display.show(C::lCont);
            display.statusColour = ConsoleColours::Orange;
            if (state.statusLocked == 0)
                display.statusText = s_.texts.message(270);
            if (s_.settings.lampOn() && state.jobRunning) {
                s_.setLamp(0);
                s_.setLamp(6);
            }
            display.hide(C::btnCont);
            s_.event(267);
        }
    } else if (state.paused) {
        // Data is back, so the automatic pause ends without any operator action.
        state.paused = false;
        state.webStopped = false;
        // Green only while no alarm or warning stands; otherwise the lamp shows the standing level.
        if (s_.settings.lampOn() && !(s_.alarms && s_.alarms->showStandingLevelOnLamp())) {
            s_.setLamp(0);
            s_.setLamp(1);
        }
        display.statusColour = ConsoleColours::Orange;
        if (state.statusLocked == 0)
            display.statusText = s_.texts.message(270);
        display.contText = s_.texts.message(273);
        display.show(C::btnCont);
        display.panelStatusColour = ConsoleColours::Silver;
        display.panelMainColour = ConsoleColours::Silver;
    }

    // autoStopLogged keeps the automatic pause to one per silence; a resume clears it.
    if (quiet > stopAfter && !state.autoStopLogged && state.jobRunning && state.pauseRequested == 0) {
        state.autoStopLogged = true;
        s_.event(120);
        TogglePause(PauseBy::Automatic);
        // TogglePause already sets this when it pauses, but an operator who declines is not asked
        // here, since Automatic skips the dialog.
        state.pauseRequested = 1;
    }

    // Lagging heads are looked for only while the pause button is hidden.
    if (!display.isVisible(C::btnCont)) {
        for (int h = 1; h <= HeadPositions; ++h) {
            const size_t i = static_cast<size_t>(h - 1);
            const uint32_t last = s_.model.heads[i].lastDataTick;
            // A head lags when the newest data is under 3 s old but its own is over 8 s old, for
            // example newest 1 s and head 3 at 9 s; a tick of 0 means no data yet.
            if (since(latest, now) < RecentData && since(last, now) > LaggingAfter && last != 0
                && state.headLost[i] == 0 && s_.protocol.headPresent(h - 1) && s_.job.head(h).strip != 0) {
                display.show(C::btnCont);
                state.paused = true;
                // A disabled head still shows the pause button and pauses the run, but is not
                // marked lost.
                if (!state.headDisabled[i]) {
                    if (!state.simulation)
                        display.headLostShown[i] = true;
                    state.headLost[i] = 1;
                    if (s_.alarms)
                        s_.alarms->setLostHead(h);
                }
            }
        }
    }

    // A link loss counts as a lost head, so the lost-head error stays while the link is down.
    const bool anyLost = state.headLinkLost
        || std::any_of(state.headLost.begin(), state.headLost.end(), [](int t) { return t != 0; });
    if (!anyLost && s_.alarms)
        s_.alarms->clearLostHead();
    if (!state.paused && !state.jobRunning) {
        display.hide(C::lCont);
        setStatus(s_.texts.message(271), ConsoleColours::Lime);
    }
    if (state.jobRunning && !state.paused && state.pauseRequested == 0) {
        const uint8_t lagging = s_.model.counters.laggingHeads;
        // Unwritten records take precedence over lagging heads, and lagging heads over the normal
        // measuring text.
        if (state.recordsNotWritten) {
            setStatus(recordsNotWrittenText(), ConsoleColours::Red);
        } else if (lagging != 0) {
            setStatus(laggingText(s_.texts, lagging), ConsoleColours::Orange);
        } else {
            display.hide(C::lCont);
            setStatus(QLatin1Char(' ') + s_.texts.message(272), ConsoleColours::Lime);
        }
    }
}

void RunSupervisor::showHeadLinkState()
{
    ConsoleRunState &state = s_.state;
    ConsoleDisplay &display = s_.display;
    if (state.headLinkLost) {
        setStatus(headLinkLostText(), ConsoleColours::Red);
        // headLinkLostShown_ makes the lost images and alarms happen once per outage; only the
        // status line is set on every tick.
        if (headLinkLostShown_)
            return;
        headLinkLostShown_ = true;
        // Every configured head is out of reach: its lost image and the lost-head error, as for a
        // head that fell silent, but at once.
        for (int h = 1; h <= state.headCount; ++h) {
            const size_t i = static_cast<size_t>(h - 1);
            if (state.headDisabled[i])
                continue;
            if (!state.simulation)
                display.headLostShown[i] = true;
            if (s_.alarms)
                s_.alarms->setLostHead(h);
        }
        return;
    }
    if (!headLinkLostShown_)
        return;
    headLinkLostShown_ = false;
    bool anyLost = false;
    for (int h = 1; h <= HeadPositions; ++h) {
        const size_t i = static_cast<size_t>(h - 1);
        // On recovery the images follow each head's own lost mark, so heads that fell silent
        // before stay marked.
        display.headLostShown[i] = state.headLost[i] != 0 && !state.simulation;
        anyLost = anyLost || state.headLost[i] != 0;
    }
    if (!anyLost && s_.alarms)
        s_.alarms->clearLostHead();
    // The status line of the run as it stands; a measuring run's own comes with the next tick.
    if (!state.jobRunning)
        setStatus(s_.texts.message(271), ConsoleColours::Lime);
    else if (state.statusLocked != 0)
        setStatus(s_.texts.message(274), ConsoleColours::Orange);
    else if (state.paused || state.pauseRequested != 0)
        setStatus(s_.texts.message(270), ConsoleColours::Orange);
    else
        setStatus(QLatin1Char(' ') + s_.texts.message(272), ConsoleColours::Lime);
}

void RunSupervisor::silentHeads(uint32_t now)
{
    ConsoleRunState &state = s_.state;
    for (int h = 1; h <= state.headCount; ++h) {
        const size_t i = static_cast<size_t>(h - 1);
        // A head is silent when it is not present and its link has given nothing for over 6 s; a
        // head already lost or disabled is skipped.
        if (s_.protocol.headPresent(h - 1) || since(s_.link.headTick(h - 1), now) <= SilentAfter
            || state.headLost[i] != 0 || state.headDisabled[i])
            continue;
        if (s_.alarms)
            s_.alarms->setLostHead(h);
        if (!state.simulation)
            s_.display.headLostShown[i] = true;
        state.headLost[i] = 1;
        // The head error stops head assignment on later ticks.
        state.headError = true;
    }
}

void RunSupervisor::headAssignment(uint32_t now)
{
    if (!s_.identification)
        return;
    const ConsoleRunState &state = s_.state;
    const int identified = static_cast<int>(s_.identification->seenSerials().size());
    // All heads identified and confirmed restores the ready status.
    if (identified >= state.headCount) {
        bool all = true;
        for (int p = 0; p < state.headCount; ++p)
            all = all && s_.identification->confirmed(p);
        if (all)
            setStatus(s_.texts.message(271), ConsoleColours::Lime);
    }
    // Only the first unconfirmed head quiet for over 7 s is handled per tick.
    for (int p = 0; p < state.headCount; ++p) {
        if (since(s_.link.headTick(p), now) <= AssignmentAfter || s_.identification->confirmed(p))
            continue;
        if (!s_.configuration)
            return; // nobody to assign the head: the mark stays as it is
        if (s_.configuration->isOpen()) {
            s_.configuration->refreshHeadList();
        } else {
            // The error is set before opening, so the next ticks do not open the configuration
            // again.
            s_.state.headError = true;
            s_.configuration->openForHeadAssignment();
        }
        return;
    }
}

void RunSupervisor::TogglePause(PauseBy by)
{
    ConsoleRunState &state = s_.state;
    ConsoleDisplay &display = s_.display;
    // A requested pause means this call resumes the run.
    if (state.pauseRequested != 0) {
        display.contCaption = s_.texts.message(265);
        display.contHint = s_.texts.message(266);
        // Restarting without resetting the distance keeps the run's total.
        arming_.StartHeads(false, false);
        state.distanceContinues = true;
        s_.model.restartMark
            = true; // the restarted heads count from zero: the distance goes on from its total
        state.paused = false;
        state.statusLocked = 0;
        s_.modes.ShowMode(1);
        s_.modes.ShowMode(2);
        if (s_.alarms)
            s_.alarms->refreshStatusLight();
        emit chartSelectionCleared();
        state.autoStopLogged = false;
        display.panelStatusColour = ConsoleColours::Silver;
        display.panelMainColour = ConsoleColours::Silver;
        const uint32_t now = s_.clock.tick();
        // Every head gets a fresh data tick, so the silence of the pause does not pause the run
        // again at once.
        for (HeadState &head : s_.model.heads)
            head.lastDataTick = now;
        s_.event(268);
        state.pauseRequested = 0;
        return;
    }
    if (by == PauseBy::Automatic) {
        display.contCaption = s_.texts.message(263);
    } else {
        // Only the operator's pause asks for confirmation; declining leaves everything as it was,
        // and without dialogs it goes ahead.
        if (s_.dialogs && !s_.dialogs->confirm(72))
            return;
        state.webStopped = false;
        setStatus(s_.texts.message(274), ConsoleColours::Orange);
        state.statusLocked = 1;
    }
    state.pauseRequested = 1;
    // Every head position gets a stop, configured or not.
    for (int h = 1; h <= HeadPositions; ++h)
        s_.protocol.SendStop(h);
    state.paused = true;
    s_.protocol.Connect();
    display.show(C::btnCont);
    display.contText = s_.texts.message(273);
    display.show(C::lCont);
    if (by == PauseBy::Operator)
        display.contCaption = s_.texts.message(263);
    s_.event(267);
    display.statusColour = ConsoleColours::Orange;
    if (s_.settings.lampOn()) {
        s_.setLamp(0);
        s_.setLamp(6);
    }
}

void RunSupervisor::lStatusClick()
{
    ConsoleRunState &state = s_.state;
    // With one head nothing can be taken out.
    if (state.headCount <= 1)
        return;
    int lost = 0;
    int enabled = 0;
    for (int h = 0; h < state.headCount; ++h) {
        lost += state.headLost[static_cast<size_t>(h)] != 0 ? 1 : 0;
        enabled += state.headDisabled[static_cast<size_t>(h)] ? 0 : 1;
    }
    // Heads are disabled only when some but not all enabled heads are lost: 1 of 3 lost goes on, 3
    // of 3 does nothing.
    if (lost == 0 || lost == enabled)
        return;
    if (s_.dialogs && !s_.dialogs->confirm(170))
        return;
    for (int h = 0; h < state.headCount; ++h) {
        const size_t i = static_cast<size_t>(h);
        if (state.headLost[i] == 0)
            continue;
        state.headLost[i] = 0;
        s_.display.headLostShown[i] = false;
        s_.display.headPresentShown[i] = false;
        s_.model.heads[i].silenceCounter = 0;
        // The head's presence is cleared along with its marks, so it leaves supervision.
        s_.protocol.setHeadPresent(h, false);
        state.headDisabled[i] = true;
    }
    bool stillLost = false;
    for (int h = 0; h < state.headCount; ++h)
        stillLost = stillLost
            || (state.headLost[static_cast<size_t>(h)] != 0 && !state.headDisabled[static_cast<size_t>(h)]);
    if (!stillLost && s_.alarms)
        s_.alarms->clearLostHead();
}

} // namespace tintor
