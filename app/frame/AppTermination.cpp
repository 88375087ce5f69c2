/*
 * Records the termination request in the given flags, then tells Qt's application event loop to
 * quit.
 */
#include "AppTermination.h"

#include "ProcessFlags.h"

#include <QCoreApplication>

namespace tintor
{

void RequestTermination(ProcessFlags &flags)
{
    flags.terminationRequested = true;
    QCoreApplication::quit();
}

} // namespace tintor
