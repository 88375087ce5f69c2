#pragma once

namespace tintor
{

struct ProcessFlags;

// Requests application termination: sets the flag and ends the message loop when it runs.
void RequestTermination(ProcessFlags &flags);

} // namespace tintor
