#include "AppTermination.h"

#include <QCoreApplication>

namespace tintor
{

namespace
{
bool requested = false;
}

void RequestTermination()
{
    requested = true;
    QCoreApplication::quit();
}

bool TerminationRequested()
{
    return requested;
}

void ClearTerminationRequest()
{
    requested = false;
}

} // namespace tintor
