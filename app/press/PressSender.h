#pragma once

#include "KeptPressRecords.h"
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
// measuring goes on. The records of that time are kept (the latest per head and patch) and go
// out in their order as soon as a keep-alive went through, so the server ends with the latest
// value of every patch. Kept records belong to the running job: "CLEAR" and switching the
// output off drop them. A "CLEAR" that did not reach the server is sent again first.
//
// Every record is fitted to the widths of its fields (logged once per field); a record the
// server answers with "Error" is a failed transaction for the pictures and lError, and is not
// sent again.
class PressSender : public QObject, public PressOutput
{
    Q_OBJECT
public:
    static constexpr std::uint32_t RefreshIntervalMs = 3000;

    PressSender(PipeTransport &pipe, const PressClock &clock, QObject *parent = nullptr);

    // Switching the OPC output or "Print System Connected" off drops the kept records.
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
    // The decimal separator of the serial line's density.
    static char decimalSeparator();
    // The connected press pictures are shown: connected while the OPC output is active and
    // "Print System Connected" is ticked. Otherwise the disconnected picture shows.
    bool connectedShown() const;
    // Text of the last failure (lError); empty after a successful transaction.
    const QString &errorText() const { return errorText_; }
    std::uint32_t lastPipeCall() const { return lastPipeCall_; }
    // Records wait for the next keep-alive to go through.
    bool recordsHeld() const { return recordsHeld_; }
    // Records not sent yet, the latest per head and patch.
    std::size_t keptRecordCount() const { return kept_.size(); }
    // Records the server answered with "Error".
    quint64 refusedRecordCount() const { return refusedRecords_; }

signals:
    // The pictures change: connectedShown() tells which one is visible now.
    void linkStateChanged(bool connectedShown);
    void errorTextChanged(const QString &text);
    // A line for the error log (a value that did not fit its field, once per field).
    void logLine(const QString &text);

private:
    PipeCallResult callPipe(const QByteArray &message);
    // One record over the pipe, its outcome shown; a refused record counts as sent.
    bool transmit(const PressValues &values);
    void sendKeptRecords();
    bool sendClearNow();
    void dropKeptRecords();
    PressValues fitted(const PressValues &values);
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
    bool clearPending_ = false;
    bool lastShown_ = false;
    KeptPressRecords kept_;
    unsigned clampLogged_ = 0;
    quint64 refusedRecords_ = 0;
    QString errorText_;
    std::uint32_t lastPipeCall_ = 0;
    bool called_ = false;
};

} // namespace tintor
