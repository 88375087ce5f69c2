#pragma once

#include <string_view>

namespace tintor
{

struct FrameCut;

// Where measurement frames go once the protocol has sorted them from the other lines: the frame's
// fields are cut already; record says whether the frame is recorded when the table is open.
class FrameInput
{
public:
    virtual ~FrameInput() = default;
    // Returns true when the frame became a reading and was handed on.
    virtual bool frameReceived(const FrameCut &cut, std::string_view line, bool record) = 0;
};

} // namespace tintor
