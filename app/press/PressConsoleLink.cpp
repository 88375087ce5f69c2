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
    int unit, int head, int field, int density, int deviation, int counter, uint32_t colour)
{
    press_.SendPressRecord(unit, head, field, density, deviation, counter, colour);
}

} // namespace tintor
