/*
 * Turns raw received bytes into lines: each byte is kept as a character, shown as a five-character
 * escape, or dropped. A line ends at CR LF, at the cut length, or after a reception gap. The
 * pane's last line mirrors the line under assembly after every read, and each ended line is copied
 * into completed_ before LineInput::lineReceived gets it.
 */
#include "HeadLineAssembler.h"

#include <algorithm>
#include <cstring>

namespace tintor
{

namespace
{
constexpr uint8_t LF = 10;
constexpr uint8_t CR = 13;
} // namespace

HeadLineAssembler::HeadLineAssembler(LineModel &pane, LineInput &lines)
    : pane_(pane)
    , lines_(lines)
{
}

void HeadLineAssembler::clear()
{
    length_ = 0;
    pendingCr_ = false;
}

void HeadLineAssembler::appendEscape(uint8_t byte)
{
    // Byte 13 becomes "[ 13]", 7 becomes "[  7]" and 200 becomes "[200]": leading zero digits are
    // shown as blanks.
    char *out = line_.data() + length_;
    out[0] = '[';
    out[1] = byte >= 100 ? static_cast<char>('0' + byte / 100) : ' ';
    out[2] = byte >= 10 ? static_cast<char>('0' + (byte / 10) % 10) : ' ';
    out[3] = static_cast<char>('0' + byte % 10);
    out[4] = ']';
    length_ += 5;
}

void HeadLineAssembler::startLine(int trimAbove)
{
    const size_t length = static_cast<size_t>(length_);
    if (length > 0)
        std::memcpy(completed_.data(), line_.data(), length);
    // The pane drops its first line once it holds more than trimAbove lines: 2005 after a normal
    // end, 2000 after a cut.
    if (pane_.count() > trimAbove)
        pane_.removeFirst();
    pane_.append(std::string_view());
    length_ = 0;
    lines_.lineReceived({ completed_.data(), length });
}

void HeadLineAssembler::completeLine(int trimAbove)
{
    pane_.setLast(current());
    startLine(trimAbove);
}

void HeadLineAssembler::ProcessReceivedBytes(
    const uint8_t *bytes, size_t count, uint32_t msSinceLastReception)
{
    // The gap path needs no setLast, because the pane's last line already holds the fragment from
    // the end of the previous call.
    if (msSinceLastReception > GapMs && length_ > 0) {
        // A head that stopped in mid-line must not glue its next line to the old fragment.
        pendingCr_ = false;
        startLine(TrimAfterLine);
    }

    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (pendingCr_) {
            pendingCr_ = false;
            if (b == LF) {
                completeLine(TrimAfterLine);
                continue;
            }
            appendEscape(CR);
        }
        if (length_ >= CutLength)
            completeLine(TrimAfterCut);

        if (b == 0) {
            if (length_ > 0 && !textClass())
                appendEscape(b);
        } else if (b == LF) {
            appendEscape(b); // a LF after CR was handled above
        } else if (b == CR) {
            pendingCr_ = true;
        } else if (isLineType(b)) {
            // A line-type letter starts a line; inside an 'E' or 'S' line it stays a character,
            // and inside any other line it is escaped.
            if (length_ == 0 || line_[0] == 'E' || line_[0] == 'S')
                appendChar(b);
            else
                appendEscape(b);
        } else if (length_ > 0) {
            if (textClass())
                appendChar(b);
            else
                appendEscape(b);
        }
    }

    if (length_ > 0)
        pane_.setLast(current());
}

} // namespace tintor
