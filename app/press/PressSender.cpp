#include "PressSender.h"

#include "SerialPressQueue.h"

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
    if (options_.dataSelection == PressOptions::DataSelection::Ink && ink == 0)
        return;
    const PressValues values { ink, head, patch, density, difference, sheet, colour };
    switch (options_.channel) {
    case Settings::PressChannel::Ethernet:
        return; // the Ethernet output takes its values elsewhere
    case Settings::PressChannel::Serial:
        if (serialQueue_)
            serialQueue_->appendPressLine(SerialPressLine(values));
        return;
    case Settings::PressChannel::Opc:
        break;
    }
    if (recordsHeld_) {
        ++heldRecordCount_;
        return;
    }
    showCallResult(callPipe(PressRecord(values)));
}

void PressSender::SendRefresh()
{
    const PipeCallResult result = callPipe(QByteArrayLiteral("REFERESH"));
    if (result.ok())
        recordsHeld_ = false;
    showCallResult(result);
}

void PressSender::SendClear()
{
    if (!options_.opcActive() || !options_.printSystemConnected)
        return;
    const PipeCallResult result = callPipe(QByteArrayLiteral("CLEAR"));
    if (result.outcome == PipeCallResult::Outcome::Raised) {
        setErrorText(result.errorText);
        setConnected(false);
        return;
    }
    setErrorText({});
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
