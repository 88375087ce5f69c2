#pragma once

#include "PatchValueStore.h"
#include "PipeRecordParser.h"

#include <QObject>
#include <QTimer>

namespace opcserver
{

// What the pipe listener changes on the user-interface thread: the patch value store and the
// window's data symbol. The symbol is shown by ShowDataLed(true) and hidden again by the next
// tick of timerLed (200 ms), so every message makes it blink once.
class PipeServerModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int LedIntervalMs = 200;

    explicit PipeServerModel(PatchValueStore &store, QObject *parent = nullptr);

    PatchValueStore &store() { return store_; }

    void ClearStore();
    // Stores nothing for a head outside 1..4 or a patch outside 1..64.
    bool StoreRecord(const PipeRecord &record);
    void ShowDataLed(bool on);

    bool dataLedShown() const { return ledShown_; }
    const QTimer &timerLed() const { return timerLed_; }
    quint64 recordsStored() const { return recordsStored_; }
    quint64 messagesSeen() const { return messagesSeen_; }

public slots:
    // The tick of timerLed: hides the data symbol.
    void timerLedTimer();

signals:
    void dataLedChanged(bool shown);

private:
    PatchValueStore &store_;
    QTimer timerLed_;
    bool ledShown_ = false;
    quint64 recordsStored_ = 0;
    quint64 messagesSeen_ = 0;
};

} // namespace opcserver
