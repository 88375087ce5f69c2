/*
 * Writes a console message text to the event log, if one is present.
 */
#include "ConsoleServices.h"

#include "LanguageTexts.h"

namespace tintor
{

void ConsoleServices::event(int message) const
{
    if (log)
        log->addEvent(texts.message(message));
}

} // namespace tintor
