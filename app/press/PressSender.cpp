/*
 * Sends evaluated patches to the press over the chosen channel and keeps the link state for the
 * screens. SendPressRecord routes each patch to the serial queue or, for OPC, fits it and sends it
 * over the pipe. Every pipe call goes through callPipe, whose failure sets recordsHeld_. From then
 * on records are kept until SendRefresh gets through, then sends a pending CLEAR and after it the
 * kept records in their order. Signals fire only when the visible state or the error text changes.
 */
#include "PressSender.h"

#include "SerialPressQueue.h"

#include <QLocale>

namespace tintor
{

PressOptions pressOptionsFrom(const Settings &settings)
{
    PressOptions options;
    options.printSystemConnected = settings.system();
    options.channel = settings.printCon();
    options.dataSelection = settings.checksolid() == 1 ? PressOptions::DataSelection::Ink
                                                       : PressOptions::DataSelection::AllPatches;
    return options;
}

// The separator of the locale the program runs in (a comma in much of Europe).
char PressSender::decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // A separator of more than one character, or one outside ASCII, cannot go into the char, so
    // '.' is used instead.
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

// lastPipeCall_ starts at the current tick, but called_ stays false, so refreshDue() is true
// before the first call.
PressSender::PressSender(PipeTransport &pipe, const PressClock &clock, QObject *parent)
    : QObject(parent)
    , pipe_(pipe)
    , clock_(clock)
    , lastPipeCall_(clock.tick())
{
}

void PressSender::setOptions(const PressOptions &options)
{
    options_ = options;
    if (!options_.opcActive() || !options_.printSystemConnected)
        dropKeptRecords();
    // Re-evaluated because the options alone can change whether the connected pictures show; the
    // signal fires if that changed.
    setConnected(connected_);
}

bool PressSender::connectedShown() const
{
    return connected_ && options_.opcActive() && options_.printSystemConnected;
}

bool PressSender::refreshDue() const
{
    return options_.opcActive() && options_.printSystemConnected
        && (!called_ || PressClock::elapsed(lastPipeCall_, clock_.tick()) > RefreshIntervalMs);
}

void PressSender::SendPressRecord(
    int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour)
{
    // Under Ink selection, records without an ink are dropped before any channel sees them.
    if (options_.dataSelection == PressOptions::DataSelection::Ink && ink == 0)
        return;
    const PressValues values { ink, head, patch, density, difference, sheet, colour };
    switch (options_.channel) {
    case Settings::PressChannel::Ethernet:
        return; // the Ethernet output takes its values elsewhere
    case Settings::PressChannel::Serial:
        if (serialQueue_)
            serialQueue_->appendPressLine(SerialPressLine(values, decimalSeparator()));
        return;
    case Settings::PressChannel::Opc:
        break;
    }
    const PressValues record = fitted(values);
    // While records are held or any are kept, a new record joins the kept ones, so it cannot
    // overtake older values.
    if (recordsHeld_ || !kept_.empty()) {
        kept_.keep(record);
        return;
    }
    if (!transmit(record))
        kept_.keep(record);
}

void PressSender::SendRefresh()
{
    const PipeCallResult result = callPipe(QByteArrayLiteral("REFERESH"));
    showCallResult(result);
    if (!result.ok())
        return;
    recordsHeld_ = false;
    // A pending CLEAR goes first; if it fails the kept records stay, so no value of the new job
    // reaches the server before its CLEAR.
    if (clearPending_ && !sendClearNow())
        return;
    sendKeptRecords();
}

void PressSender::SendClear()
{
    dropKeptRecords();
    // Each field's clamp is logged once again in the new job.
    clampLogged_ = 0;
    if (!options_.opcActive() || !options_.printSystemConnected)
        return;
    if (sendClearNow()) {
        setErrorText({});
        return;
    }
    clearPending_ = true;
}

// A job's "CLEAR": its reply is not examined, but whether it went through is: until it has,
// no record of the new job may reach the server's store after values of the job before.
bool PressSender::sendClearNow()
{
    const PipeCallResult result = callPipe(QByteArrayLiteral("CLEAR"));
    if (result.ok()) {
        clearPending_ = false;
        recordsHeld_ = false;
        return true;
    }
    // Only a raised failure changes the error text and link state here; other failures leave
    // clearPending_ as it was.
    if (result.outcome == PipeCallResult::Outcome::Raised) {
        setErrorText(result.errorText);
        setConnected(false);
    }
    return false;
}

bool PressSender::transmit(const PressValues &values)
{
    const QByteArray record = PressRecord(values);
    const PipeCallResult result = callPipe(record);
    // An "Error" reply is a completed call, so callPipe did not hold records and the following
    // ones keep going out.
    if (result.ok() && result.reply == "Error") {
        ++refusedRecords_;
        setErrorText(
            QStringLiteral("The OPC server refused the record \"%1\"").arg(QString::fromLatin1(record)));
        setConnected(false);
        return true; // sending it again would be refused again
    }
    showCallResult(result);
    return result.ok();
}

void PressSender::sendKeptRecords()
{
    while (!kept_.empty() && !recordsHeld_) {
        if (!transmit(kept_.front()))
            return; // it stays first in line
        kept_.popFront();
    }
}

void PressSender::dropKeptRecords()
{
    kept_.clear();
    clearPending_ = false;
}

PressValues PressSender::fitted(const PressValues &values)
{
    const FittedPressValues fit = FitToPressRecord(values);
    for (int f = 0; f < PressFieldCount; ++f) {
        const auto field = static_cast<PressField>(f);
        const unsigned bit = 1u << f;
        // clampLogged_ has one bit per field. Example: a difference of -1236 logs once that it is
        // sent as -999; later clamps of that field stay silent until SendClear.
        if (!fit.wasClamped(field) || (clampLogged_ & bit))
            continue;
        clampLogged_ |= bit;
        const PressFieldWidth &width = PressFieldWidths[size_t(f)];
        emit logLine(
            QStringLiteral("Press record: the %1 %2 does not fit its %3 characters and is sent as %4")
                .arg(QLatin1String(width.name))
                .arg(PressFieldValue(values, field))
                .arg(width.width)
                .arg(PressFieldValue(fit.values, field)));
    }
    return fit.values;
}

void PressSender::showCallResult(const PipeCallResult &result)
{
    if (result.ok()) {
        setConnected(true);
        setErrorText({});
        return;
    }
    if (result.outcome == PipeCallResult::Outcome::Raised)
        setErrorText(result.errorText);
    setConnected(false);
}

PipeCallResult PressSender::callPipe(const QByteArray &message)
{
    // The tick is taken before the call, so the keep-alive interval counts from its start.
    lastPipeCall_ = clock_.tick();
    called_ = true;
    PipeCallResult result = pipe_.call(message);
    if (!result.ok())
        recordsHeld_ = true;
    return result;
}

void PressSender::setConnected(bool connected)
{
    connected_ = connected;
    const bool shown = connectedShown();
    if (shown != lastShown_) {
        lastShown_ = shown;
        emit linkStateChanged(shown);
    }
}

void PressSender::setErrorText(const QString &text)
{
    if (text == errorText_)
        return;
    errorText_ = text;
    emit errorTextChanged(errorText_);
}

} // namespace tintor
