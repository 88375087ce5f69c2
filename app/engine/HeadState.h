#pragma once

#include <cstdint>

namespace tintor
{

// What the engine knows about one head position (index 0 to 3).
struct HeadState {
    bool active = false; // armed; cleared by a stop command
    int silenceCounter = 0; // silence-check ticks since the head's last frame
    std::uint32_t lastDataTick
        = 0; // tick of the head's last frame; the console takes the newest of all heads
    int repeatCount = 0; // synchronised repeat number
    int lastPatch = 0; // patch of the last frame, 0-based, before the trigger offset
    int armedStrip = 0; // strip the head was last armed for; gives the trigger offset of its frames
    int assignedStrip = 0; // strip the job assigns to the head in production; 101 = full width
    bool positionConfirmed = false; // the head at this position reported the expected serial
    bool present = false; // status mark in the service window
};

} // namespace tintor
