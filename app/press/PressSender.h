#pragma once

#include "PipeTransport.h"
#include "PressClock.h"
#include "PressOutput.h"
#include "PressRecord.h"
#include "Settings.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace tintor
{

class SerialPressQueue;

// The configuration choices the press output follows: the in-memory copy of the settings,
// updated by the configuration screen when it saves.
struct PressOptions {
    enum class DataSelection { AllPatches = 0, Ink = 1 };

    bool printSystemConnected = false; // "Print System Connected" (System)
    Settings::PressChannel channel = Settings::PressChannel::Opc; // the one ticked "Active" box (PrintCon)
    DataSelection dataSelection = DataSelection::AllPatches; // "Data Selection" (Checksolid)

    bool opcActive() const { return channel == Settings::PressChannel::Opc; }
    bool operator==(const PressOptions &) const = default;
};

PressOptions pressOptionsFrom(const Settings &settings);

// Sends the press result records, the job-start "CLEAR" and the keep-alive "REFERESH", and
// keeps the state of the link for the screens: whether the last transaction went through
// (the connected and disconnected press pictures), the text of the last failure (lError) and
// the tick of the last pipe call.
//
// Every call runs on the caller's thread and blocks it for at most the transport's time limit.
// After a failed transaction no record goes out until a keep-alive succeeds again, so a server
// that is absent or stalled costs at most one time limit per keep-alive period and the
// measuring goes on.
class PressSender : public QObject, public PressOutput
{
    Q_OBJECT
public:
    static constexpr std::uint32_t RefreshIntervalMs = 3000;

    PressSender(PipeTransport &pipe, const PressClock &clock, QObject *parent = nullptr);

    void setOptions(const PressOptions &options);
    const PressOptions &options() const { return options_; }
    // The serial output's send queue; none: serial lines are dropped.
    void setSerialQueue(SerialPressQueue *queue) { serialQueue_ = queue; }

    void SendPressRecord(
        int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour) override;
    void SendClear() override;
    void SendRefresh() override;

    // The update cycle's keep-alive rule: OPC active, "Print System Connected" ticked and more
    // than 3000 ms since the last pipe call (or no call yet).
    bool refreshDue() const;

    bool connected() const { return connected_; }
    // The connected press pictures are shown: connected while the OPC output is active and
    // "Print System Connected" is ticked. Otherwise the disconnected picture shows.
    bool connectedShown() const;
    // Text of the last failure (lError); empty after a successful transaction.
    const QString &errorText() const { return errorText_; }
    std::uint32_t lastPipeCall() const { return lastPipeCall_; }
    // Records are held back until the next keep-alive goes through.
    bool recordsHeld() const { return recordsHeld_; }
    // Records that were not sent because the link waited for a keep-alive.
    quint64 heldRecordCount() const { return heldRecordCount_; }

signals:
    // The pictures change: connectedShown() tells which one is visible now.
    void linkStateChanged(bool connectedShown);
    void errorTextChanged(const QString &text);

private:
    PipeCallResult callPipe(const QByteArray &message);
    // A keep-alive or record call's outcome on the link state: connected with no error text when it
    // went through; otherwise not connected, with the error text when the call raised one.
    void showCallResult(const PipeCallResult &result);
    void setConnected(bool connected);
    void setErrorText(const QString &text);

    PipeTransport &pipe_;
    const PressClock &clock_;
    PressOptions options_;
    SerialPressQueue *serialQueue_ = nullptr;
    bool connected_ = false;
    bool recordsHeld_ = false;
    bool lastShown_ = false;
    quint64 heldRecordCount_ = 0;
    QString errorText_;
    std::uint32_t lastPipeCall_ = 0;
    bool called_ = false;
};

} // namespace tintor
