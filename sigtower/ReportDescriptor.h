#pragma once

#include <cstddef>
#include <cstdint>

namespace sigtower
{

// Report lengths as the HID capabilities give them: the longest input and output report in
// bytes, counting the report id byte (always present, 0 for devices without numbered reports).
// 0 when the descriptor has no report of that direction.
struct ReportLengths {
    int input = 0;
    int output = 0;
    bool numbered = false; // the device uses report ids
};

// Reads the lengths from a HID report descriptor. A damaged descriptor gives what was parsed
// before the damage.
ReportLengths parseReportDescriptor(const uint8_t *descriptor, size_t size);

} // namespace sigtower
