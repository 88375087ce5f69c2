#pragma once

namespace tintor
{

// Requesting application termination: the message loop ends (or is never entered) and the
// program ends without running the main screen's close handler.
void RequestTermination();
bool TerminationRequested();
// For a new start-up in the same process (tests).
void ClearTerminationRequest();

} // namespace tintor
