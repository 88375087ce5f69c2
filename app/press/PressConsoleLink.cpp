/*
 * Forwards refreshes, clears and result records to the press sender; a refresh goes out only when
 * the sender reports it due.
 */
#include "PressConsoleLink.h"

#include "PressSender.h"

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

void PressConsoleLink::SendPressRecord(
    int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour)
{
    press_.SendPressRecord(ink, head, patch, density, difference, sheet, colour);
}

} // namespace tintor
