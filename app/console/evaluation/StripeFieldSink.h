#pragma once

#include <cstdint>

namespace tintor
{

// The stripe view's cell of one field. Implemented by the stripe view; called for every
// evaluated reading.
class StripeFieldSink
{
public:
    virtual ~StripeFieldSink() = default;
    // cls: 0 in tolerance or not classified, 3 pre-alarm, 4 alarm; density and deviation x 100;
    // colours with red in the low byte.
    virtual void DrawStripeField(int head, int field, int cls, int density, int deviation,
        uint32_t referenceColour, uint32_t displayColour)
        = 0;
};

} // namespace tintor
