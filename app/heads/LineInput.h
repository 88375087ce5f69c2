#pragma once

#include <string_view>

namespace tintor
{

// The one way complete head lines enter the protocol: lines cut from the link's bytes by the
// line assembler, and frames a replayed measurement table feeds as if they had been received.
class LineInput
{
public:
    virtual ~LineInput() = default;
    // A complete line without its CR LF, Latin-1. The text is only valid during the call.
    virtual void lineReceived(std::string_view line) = 0;
};

} // namespace tintor
