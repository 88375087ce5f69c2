/*
 * Keeps three Qt timers in step with the scan's enabled flags. Each timeout calls the matching
 * tick, and every timersChanged signal makes follow() start or stop the timers to match.
 */
#include "ScanTimers.h"

#include "ReferenceScan.h"

namespace tintor
{

ScanTimers::ScanTimers(ReferenceScan &scan, QObject *parent)
    : QObject(parent)
    , scan_(scan)
{
    supervision_.setInterval(ReferenceScan::SupervisionInterval);
    arming_.setInterval(ReferenceScan::ArmingInterval);
    multiTrigger_.setInterval(ReferenceScan::MultiTriggerInterval);
    connect(&supervision_, &QTimer::timeout, &scan_, &ReferenceScan::SupervisionTick);
    connect(&arming_, &QTimer::timeout, &scan_, &ReferenceScan::ArmingTick);
    connect(&multiTrigger_, &QTimer::timeout, &scan_, &ReferenceScan::MultiTriggerTick);
    connect(&scan_, &ReferenceScan::timersChanged, this, &ScanTimers::follow);
    // Picks up flags that were already set before any timersChanged could arrive.
    follow();
}

void ScanTimers::follow()
{
    // Only a timer whose state differs is touched, so a running timer is not restarted and keeps
    // its phase.
    auto apply = [](QTimer &timer, bool on) {
        if (on && !timer.isActive())
            timer.start();
        else if (!on && timer.isActive())
            timer.stop();
    };
    apply(supervision_, scan_.supervisionEnabled());
    apply(arming_, scan_.armingEnabled());
    apply(multiTrigger_, scan_.multiTriggerEnabled());
}

} // namespace tintor
