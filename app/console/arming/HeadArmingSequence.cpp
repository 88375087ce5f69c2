/*
 * Arms the measuring heads one after another from two timers. StartHeads resets each head's
 * silence tick, lost mark and trigger countdown, then starts the start timer. Each start-timer
 * tick moves its tag to the next head and arms it. A multi-trigger strip is handed to the second
 * timer, which sends that head's triggers from the highest index down to zero. ArmRunHead builds
 * the arm fields from the job head and the strip's trigger table, and sends them through the
 * protocol. The start timer waits while the second timer is active, so the two never arm at once.
 */
#include "HeadArmingSequence.h"

#include "HeadArming.h"
#include "HeadClock.h"
#include "HeadLink.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tintor
{

HeadArmingSequence::HeadArmingSequence(
    ConsoleServices &services, ConsoleTimer &startTimer, ConsoleTimer &multiTriggerTimer, QObject *parent)
    : QObject(parent)
    , s_(services)
    , startTimer_(startTimer)
    , multiTimer_(multiTriggerTimer)
{
    startTimer_.setInterval(StartInterval);
    multiTimer_.setInterval(MultiTriggerInterval);
    // The timer tags carry the sequence's position: the start timer's tag holds the current head
    // (0 before the first) and the multi-trigger timer's tag guards its handler.
    connect(&startTimer_, &ConsoleTimer::timeout, this, &HeadArmingSequence::StartTimerTimer);
    connect(&multiTimer_, &ConsoleTimer::timeout, this, &HeadArmingSequence::StartMultiTriggerTimerTimer);
}

std::array<uint16_t, 4> HeadArmingSequence::MaskWords(int n)
{
    std::array<uint16_t, 4> words {};
    for (int i = 1; i <= 4; ++i) {
        uint16_t w = 0;
        // Example, n = 20: W1 = 0xFFFF, W2 = 2^4 - 1 = 0x000F, W3 = W4 = 0. For n = 16, W1 takes
        // the third branch and gives 2^16 - 1 = 0xFFFF, and W2 gives 2^0 - 1 = 0.
        if (16 * i < n)
            w = 0xFFFF;
        else if (n < 16 * i - 16)
            w = 0;
        else
            w = static_cast<uint16_t>((1u << (n - 16 * (i - 1))) - 1u);
        words[static_cast<size_t>(i - 1)] = w;
    }
    return words;
}

uint64_t HeadArmingSequence::MaskFromWords(const std::array<uint16_t, 4> &words)
{
    uint64_t mask = 0;
    // Walking from W4 down to W1 leaves W1 in the lowest 16 bits, so n = 20 gives 0xFFFFF, one bit
    // per patch.
    for (int i = 3; i >= 0; --i)
        mask = (mask << 16) | words[static_cast<size_t>(i)];
    return mask;
}

std::optional<int> HeadArmingSequence::RepeatLengthTenthMm(const QString &text, bool inchUnit)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // A number with a point is read first; a text in the user's own locale, such as one with a
    // decimal comma, is tried second.
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale().toDouble(trimmed, &ok);
    // The bound keeps value x 254 well within int.
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return std::nullopt;
    if (inchUnit)
        return static_cast<int>(std::lround(value * 254));
    // The millimetre value is truncated toward zero before scaling, so 12.7 mm gives 120, while
    // 1.5 inch rounds to 381.
    return static_cast<int>(value) * 10;
}

int HeadArmingSequence::triggerCount(int head) const
{
    const int strip = s_.job.head(head).strip;
    // Strip 0 means the head measures nothing: a zero countdown makes the start sequence skip it.
    if (strip == 0)
        return 0;
    if (strip == JobRecipe::CustomStrip)
        return 1;
    return HeadArming::TriggerCount(s_.model.tables, strip);
}

void HeadArmingSequence::StartHeads(bool fullScan, bool resetDistance)
{
    ConsoleRunState &state = s_.state;
    if (state.simulation && simulationTimer)
        simulationTimer->start();
    if (fullScan) {
        state.fullScanMode = true;
    } else {
        // A run that is not a full scan starts from a cleared press and, when asked, a zero web
        // distance.
        if (s_.press)
            s_.press->SendClear();
        if (resetDistance) {
            s_.model.counters.webPosition = 0;
            s_.model.counters.webPositionBase = 0;
        }
        s_.display.show(ConsoleControl::lDist);
        state.recording = true;
        if (s_.press && s_.press->sendTime() > 0 && !s_.press->sendTimerActive())
            s_.press->startSendTimer(s_.press->sendTime());
    }
    s_.link.OpenLink();
    // Every head's last data tick is set to now so that the supervisor does not take the time
    // before the start as silence.
    s_.link.Wait(100);
    const uint32_t now = s_.clock.tick();
    for (int h = 1; h <= HeadPositions; ++h) {
        s_.model.heads[static_cast<size_t>(h - 1)].lastDataTick = now;
        s_.display.headLostShown[static_cast<size_t>(h - 1)] = false;
        state.headLost[static_cast<size_t>(h - 1)] = 0;
        state.triggerCountdown[static_cast<size_t>(h - 1)] = triggerCount(h);
    }
    // Tag 0 makes the first tick advance to head 1.
    startTimer_.tag = 0;
    startTimer_.start();
}

void HeadArmingSequence::StartTimerTimer()
{
    // While a head's triggers are still being sent, start ticks are skipped so that the next head
    // is not armed in between.
    if (multiTimer_.isActive())
        return;
    int &head = startTimer_.tag;
    // A head whose countdown is above 1 keeps the timer on it for one more tick and loses one
    // count; otherwise the timer moves on to the next head.
    if (head > 0 && head <= HeadPositions && s_.state.triggerCountdown[static_cast<size_t>(head - 1)] > 1)
        --s_.state.triggerCountdown[static_cast<size_t>(head - 1)];
    else
        ++head;
    // Past the fourth head the sequence ends and the tag is left at 0 for the next start.
    if (head >= 5) {
        head = 0;
        startTimer_.stop();
        return;
    }
    // An absent head is passed over unless a recorded table replays.
    if (!s_.protocol.headPresent(head - 1) && !s_.state.simulation)
        return;
    if (s_.state.fullScanMode) {
        ArmRunHead(head, true, 0);
        return;
    }
    const int countdown = s_.state.triggerCountdown[static_cast<size_t>(head - 1)];
    if (countdown == 0)
        return;
    // With more than one trigger the second timer sends them; a single trigger is armed here with
    // index countdown - 1, which is 0.
    if (triggerCount(head) > 1) {
        multiTimer_.tag = 0;
        multiTimer_.start();
    } else {
        ArmRunHead(head, false, countdown - 1);
    }
}

void HeadArmingSequence::StartMultiTriggerTimerTimer()
{
    // Tag 1 marks a handler still running (the clock wait below can take 200 ms), so a tick that
    // comes in meanwhile does nothing.
    if (multiTimer_.tag == 1)
        return;
    multiTimer_.tag = 1;
    const int head = startTimer_.tag;
    if (head < 1 || head > HeadPositions) {
        multiTimer_.stop();
    } else {
        int &countdown = s_.state.triggerCountdown[static_cast<size_t>(head - 1)];
        if (countdown != 0) {
            // Decrementing before arming sends the highest index first: a countdown of 3 arms
            // triggers 2, 1 and 0.
            --countdown;
            ArmRunHead(head, false, countdown);
            // After the last trigger the sequence pauses 200 ms before the start timer can move on
            // to the next head.
            if (countdown == 0) {
                s_.clock.wait(200);
                multiTimer_.stop();
            }
        }
    }
    multiTimer_.tag = 0;
}

void HeadArmingSequence::ArmRunHead(int head, bool fullScan, int t)
{
    if (head < 1 || head > HeadPositions)
        return;
    const JobRecipe::Head &jobHead = s_.job.head(head);
    const int strip = jobHead.strip;
    if (strip == 0)
        return;
    const bool custom = strip == JobRecipe::CustomStrip;
    const TriggerDef *definition = nullptr;
    if (!custom) {
        // A full scan always uses the strip's first trigger; with no trigger definition nothing is
        // sent.
        definition = s_.model.tables.stripTrigger(strip, fullScan ? 0 : t);
        if (!definition)
            return;
    }
    HeadState &engineHead = s_.model.heads[static_cast<size_t>(head - 1)];
    // While paused the arm resends leave the tick alone, so the silence that keeps the run paused
    // is still measured.
    if (!s_.state.paused)
        engineHead.lastDataTick = s_.clock.tick();

    ArmFields fields;
    fields.repeatLength = s_.job.paperLength;
    bool suppressStop = false;
    int patches = 0;
    if (custom) {
        patches = jobHead.fieldCount;
        fields.patchLength = 1;
        fields.repeatLength = 1;
        fields.distances = {};
        fields.delay = jobHead.cycleTime;
        fields.densityReference = 0;
        fields.triggerIndex = static_cast<uint8_t>(t);
        engineHead.armedStrip = FullWidthStrip;
    } else if (fullScan) {
        patches = 64;
        const int ownLength = fullScanPatchLength[static_cast<size_t>(head - 1)];
        fields.patchLength = ownLength > 0 ? ownLength : definition->patchLength;
        // The delay is capped at 8000: 12 fields x 500 + 3000 would give 9000.
        fields.delay = std::min(8000, jobHead.fieldCount * definition->patchLength + definition->delay);
        fields.distances = definition->distance;
        fields.triggerIndex = 0;
        fields.densityReference = s_.state.densityReference == QLatin1String("0") ? 0 : 1;
        engineHead.armedStrip = strip;
    } else {
        const int triggers = triggerCount(head);
        fields.delay = definition->delay;
        fields.patchLength = definition->patchLength;
        patches = triggers > 1 ? definition->patchCount : jobHead.fieldCount;
        fields.distances = definition->distance;
        fields.triggerIndex = static_cast<uint8_t>(t);
        fields.densityReference = s_.state.densityReference == QLatin1String("0") ? 0 : 1;
        // With 3 triggers, only index 2 (the first one sent) lets the head stop; indexes 1 and 0
        // suppress the stop.
        suppressStop = triggers > 1 && t + 1 != triggers;
        engineHead.armedStrip = strip;
    }
    // The patch count is clamped to the slots before the mask is built, so MaskWords never sees a
    // negative or too large count.
    fields.patchMask = MaskFromWords(MaskWords(std::clamp(patches, 0, PatchSlots)));
    if (!custom)
        s_.model.counters.repeatLength = fields.repeatLength; // the distance shown counts in repeats
    s_.protocol.SendArm(head, suppressStop, fields);
}

} // namespace tintor
