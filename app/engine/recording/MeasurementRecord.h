#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>

namespace tintor
{

// One record of a measurement table: one processed measurement frame, completed by the console.
struct MeasurementRecord {
    static constexpr int Channels = 9; // CH0..CH8; CH9..CH14 and Spot stay empty

    int16_t mk = 0; // head position 0..3
    int32_t bogenNr = 0; // web position before this frame is handed on
    int16_t feldNr = 0; // patch across the strip, 0-based
    std::array<int32_t, Channels> channel {};
    int32_t black = 0; // visual density x 1000
    int32_t ref = 0; // the frame's reference value
    int32_t speed = 0; // 0.1 m/s
    qint64 writtenMsecs = 0; // local time the record was written, ms since the epoch
    // Set by CompleteMeasurement; empty until then.
    bool completed = false;
    int32_t meas = 0;
    int32_t rif = 0;
    int32_t alarm = 0;
    int32_t prealarm = 0;
};

} // namespace tintor
