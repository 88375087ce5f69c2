#pragma once

#include "ConsoleServices.h"
#include "ConsoleTimer.h"
#include "HeadCommands.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

// Arms the measuring heads for the job's strip at run start, after a pause and for a full scan: one
// head every 400 ms (StartTimer), the triggers of a multi-trigger strip 250 ms apart
// (StartMultiTriggerTimer), last trigger first.
class HeadArmingSequence : public QObject
{
    Q_OBJECT
public:
    static constexpr int StartInterval = 400;
    static constexpr int MultiTriggerInterval = 250;

    // The timers are the screen's StartTimer and StartMultiTriggerTimer (tests give their own).
    HeadArmingSequence(ConsoleServices &services, ConsoleTimer &startTimer, ConsoleTimer &multiTriggerTimer,
        QObject *parent = nullptr);

    void StartHeads(bool fullScan, bool resetDistance);
    void StartTimerTimer();
    void StartMultiTriggerTimerTimer();
    // Builds and sends the arm command of head h (1 to 4) for trigger index t.
    void ArmRunHead(int head, bool fullScan, int triggerIndex);

    ConsoleTimer &StartTimer() { return startTimer_; }
    ConsoleTimer &StartMultiTriggerTimer() { return multiTimer_; }
    bool busy() const { return startTimer_.isActive() || multiTimer_.isActive(); }

    // The console's simulation timer, started with the heads while a recorded table replays (null:
    // none).
    ConsoleTimer *simulationTimer = nullptr;

    // Patch length of each head for a full scan (set by the full scan; 0 = the trigger's own).
    std::array<int, HeadPositions> fullScanPatchLength {};

    // The four mask words W1..W4 of n patches: Wi = 0xFFFF when 16i < n, 0 when n < 16i - 16,
    // otherwise 2^(n - 16(i - 1)) - 1.
    static std::array<uint16_t, 4> MaskWords(int patchCount);
    // The words as the arm command's 64-bit mask (W1 = patches 1 to 16).
    static uint64_t MaskFromWords(const std::array<uint16_t, 4> &words);
    // The repeat length as entered, in 0.1 mm: inch round(value x 254), mm integer value x 10.
    // Nothing for a text that is not a number.
    static std::optional<int> RepeatLengthTenthMm(const QString &text, bool inchUnit);
    // Triggers of head h's strip that arming sends (the custom strip has one).
    int triggerCount(int head) const;

private:
    ConsoleServices &s_;
    ConsoleTimer &startTimer_;
    ConsoleTimer &multiTimer_;
};

} // namespace tintor
