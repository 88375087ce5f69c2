/*
 * Passes the listener's records to the patch value store, counting those it accepts, and blinks
 * the window's data symbol: ShowDataLed(true) counts a message and arms timerLed, whose tick calls
 * ShowDataLed(false).
 */
#include "PipeServerModel.h"

namespace opcserver
{

PipeServerModel::PipeServerModel(PatchValueStore &store, QObject *parent)
    : QObject(parent)
    , store_(store)
{
    timerLed_.setParent(this); // moves with the model to its thread
    timerLed_.setInterval(LedIntervalMs);
    connect(&timerLed_, &QTimer::timeout, this, &PipeServerModel::timerLedTimer);
}

void PipeServerModel::ClearStore()
{
    store_.ClearStore();
}

bool PipeServerModel::StoreRecord(const PipeRecord &r)
{
    const bool stored
        = store_.StoreRecord(r.ink, r.head, r.patch, r.density, r.difference, r.sheet, r.colour);
    if (stored)
        ++recordsStored_;
    return stored;
}

void PipeServerModel::ShowDataLed(bool on)
{
    if (on) {
        ++messagesSeen_;
        // Restarting a running timer keeps the symbol lit until 200 ms after the last message.
        timerLed_.start();
    } else {
        timerLed_.stop();
    }
    if (ledShown_ != on) {
        ledShown_ = on;
        emit dataLedChanged(on);
    }
}

void PipeServerModel::timerLedTimer()
{
    ShowDataLed(false);
}

} // namespace opcserver
