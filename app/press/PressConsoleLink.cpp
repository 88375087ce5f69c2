#include "PressConsoleLink.h"

#include "PressSender.h"
#include "SerialPressOutput.h"

namespace tintor
{

void PressConsoleLink::SendRefresh()
{
    if (press_.refreshDue())
        press_.SendRefresh();
}

void PressConsoleLink::SendClear()
{
    press_.SendClear();
}

void PressConsoleLink::clearSendList()
{
    if (serial_)
        serial_->clearSendList();
}

int PressConsoleLink::sendTime() const
{
    return serial_ ? serial_->sendTime() : 0;
}

bool PressConsoleLink::sendTimerActive() const
{
    return serial_ && serial_->sendTimerActive();
}

void PressConsoleLink::startSendTimer(int interval)
{
    if (serial_)
        serial_->startSendTimer(interval);
}

void PressConsoleLink::stopSendTimer()
{
    if (serial_)
        serial_->stopSendTimer();
}

void PressConsoleLink::reopenSerialPort()
{
    if (serial_)
        serial_->connectSerial();
}

void PressConsoleLink::SendPressRecord(
    int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour)
{
    press_.SendPressRecord(ink, head, patch, density, difference, sheet, colour);
}

void PressConsoleLink::checkSerialLink()
{
    if (serial_)
        serial_->checkLink();
}

} // namespace tintor
