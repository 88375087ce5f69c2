#pragma once

#include "ConsoleControls.h"
#include "EngineLimits.h"

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

// Colours of the console picture.
namespace ConsoleColours
{
inline const QColor Silver { 192, 192, 192 };
inline const QColor Gray { 128, 128, 128 };
inline const QColor White { 255, 255, 255 };
inline const QColor Orange { 255, 128, 0 };
inline const QColor Amber { 255, 168, 21 };
inline const QColor Lime { 0, 255, 0 };
inline const QColor Green { 0, 128, 0 };
inline const QColor Red { 255, 0, 0 };
} // namespace ConsoleColours

// What the console shows, decided by the run logic and drawn by the screen.
struct ConsoleDisplay {
    std::array<bool, ConsoleControlCount> visible {};
    bool isVisible(ConsoleControl c) const { return visible[static_cast<size_t>(c)]; }
    void show(ConsoleControl c, bool on = true) { visible[static_cast<size_t>(c)] = on; }
    void hide(ConsoleControl c) { show(c, false); }

    QString recipe; // lRecipe
    QString contText; // lCont
    QString setupColorText; // lSetupColor
    QColor setupColorColour = ConsoleColours::White;
    QString contCaption; // btnCont caption
    QString contHint;
    QString statusText; // StatusMsgPanel
    QColor statusColour = ConsoleColours::Lime;
    QString statusLightText = QStringLiteral("OK"); // lStatus
    QColor statusLightColour = ConsoleColours::Gray;
    QColor panelStatusColour = ConsoleColours::Silver;
    QColor panelMainColour = ConsoleColours::Silver;
    QColor columnNumberColour = ConsoleColours::Gray;
    int imgNexoLeft = 429;
    QString distance; // lDist
    bool busy = false; // the busy cursor
    bool enabled = true; // the screen takes input
    std::array<bool, HeadPositions> headPresentShown { true, true, true, true }; // TinC1..TinC4
    std::array<bool, HeadPositions> headLostShown {}; // TinC1Err..TinC4Err
    bool referenceEdits = false; // the panels show their reference edits (set-up) instead of deviation boxes
};

// The console's run state: one object, read and written by the cycle, the arming and the supervision.
// Ticks are the head clock's milliseconds (wrap-safe differences).
struct ConsoleRunState {
    QString jobName;
    QString jobCode;
    bool jobRunning = false;
    bool recording = false;
    bool fullScanMode = false;
    bool paused = false;
    bool webStopped = false;
    int pauseRequested = 0; // the btnCont Tag
    int statusLocked = 0; // the StatusMsgPanel Tag
    bool autoStopLogged = false;
    // The per-head last-data tick is the engine's (MeasurementModel::heads), the head start tick the
    // head link's (HeadLink::headTick): both are written there and read here.
    std::array<int, HeadPositions> headLost {}; // the Tag of TinC<n>Err
    std::array<bool, HeadPositions> headDisabled {};
    std::array<int, HeadPositions> triggerCountdown {};
    uint32_t resendTick = 0;
    QString densityReference = QStringLiteral("1");
    bool reflectanceDisplay = false;
    int headCount = 2; // 1 to 4
    int colourUnits = 8; // 4 to 18
    bool distanceContinues = false; // the Tag of lDist: distance continues from its total after a resume
    int mode = 2; // last ShowMode
    bool simulation = false; // a recorded table replays instead of live heads
    bool headError = false; // a head is lost or misplaced: the head assignment waits for the technician
    bool recordsNotWritten = false; // the measurement table takes no records (disk full, file not writable)
    // The head link is down (converter unplugged, line hung up): no frame can arrive until it is up.
    bool headLinkLost = false;
    uint32_t headLinkLostTick = 0;

    bool jobLoaded() const { return !jobName.isEmpty(); }
};

// Head count from the stored Mkcount: 1 to 4, anything else 2 (and the configuration is required).
int HeadCountFromSetting(int mkcount, bool *configurationRequired = nullptr);
// Colour units from the stored Vcount v: 2v + 2 for v = 1 to 8, otherwise 8.
int ColourUnitsFromSetting(int vcount);

} // namespace tintor
