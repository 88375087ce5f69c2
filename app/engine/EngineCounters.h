#pragma once

#include <cstdint>

namespace tintor
{

// Engine-wide counters, one set per program.
struct EngineCounters {
    int repeatLength = 0; // the job's print repeat in 0.1 mm; 0 = unknown
    std::uint8_t laggingHeads = 0; // bit i: head i is more than 3 repeats behind the head of the last frame
    int highestRepeatCount = 0; // largest count ever passed to the distance conversion; never decreases
    int webPosition = 0; // running repeat number of the job in production
    int webPositionBase = 0; // base added to a head's repeat counter
    int unconsumedFrames = 0; // readings that found no consumer; reset by every consumer
};

} // namespace tintor
