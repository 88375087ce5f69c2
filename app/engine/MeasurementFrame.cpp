/*
 * Reads and writes the heads' 99-column 'T' lines. One template decodes both byte and UTF-16 text
 * field by field in column order. It stops at the first bad field and, when asked, returns the
 * reason and the fields read so far. CutMeasurementFrame wraps the decoder for the protocol and
 * also reads the speed columns by a looser rule. EncodeMeasurementFrame writes the same layout
 * back with snprintf and rejects any value that would widen its field.
 */
#include "MeasurementFrame.h"

#include <cstdio>
#include <type_traits>

namespace tintor
{

namespace
{

// 0-based column ranges of the frame's fields.
constexpr int HeadColumn = 1;
constexpr int RepeatFirst = 3, RepeatWidth = 8;
constexpr int PatchFirst = 12, PatchWidth = 2;
constexpr int ChannelFirst = 15, ChannelStride = 5, ChannelWidth = 4;
constexpr int TriggerIndexColumn = 88;
constexpr int ReferenceFirst = 90, ReferenceWidth = 5;
constexpr int SpeedFirst = 96, SpeedWidth = 3;

// Goes through the unsigned type of the character so bytes above 127 are not sign-extended: a char
// holding 0xE9 becomes 0x00E9, not 0xFFE9.
template <typename Char> char16_t at(const Char *text, int index)
{
    return static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[index]));
}

// A right-aligned decimal field: leading blanks, an optional sign, then digits up to the field's end.
template <typename Char> std::optional<int> field(const Char *text, int first, int width)
{
    // A field of only blanks, or blanks and a sign, gives nothing, and a blank after the first
    // digit fails too: "  -12" reads -12, but " 1 2" is rejected.
    int i = first;
    const int end = first + width;
    while (i < end && at(text, i) == u' ')
        ++i;
    bool negative = false;
    if (i < end && (at(text, i) == u'-' || at(text, i) == u'+')) {
        negative = at(text, i) == u'-';
        ++i;
    }
    if (i == end)
        return std::nullopt;
    int value = 0;
    for (; i < end; ++i) {
        const char16_t c = at(text, i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0'); // at most 8 digits: no overflow
    }
    return negative ? -value : value;
}

template <typename Char>
std::optional<MeasurementFrame> decode(
    const Char *text, std::size_t length, FrameError *error, MeasurementFrame *readSoFar)
{
    MeasurementFrame frame;
    // Each field is stored in frame only after it validates, so readSoFar receives the earlier
    // fields, and default zeros from the failing field on.
    auto fail = [error, readSoFar, &frame](FrameError reason) -> std::optional<MeasurementFrame> {
        if (error)
            *error = reason;
        if (readSoFar)
            *readSoFar = frame;
        return std::nullopt;
    };
    // Length is checked first, so every column index below stays inside the text.
    if (length != MeasurementFrame::Length)
        return fail(FrameError::WrongLength);
    if (at(text, 0) != u'T')
        return fail(FrameError::NotMeasurementFrame);

    const char16_t head = at(text, HeadColumn);
    if (head < u'0' || head > u'3')
        return fail(FrameError::BadHead);
    frame.head = head - u'0';

    const auto repeat = field(text, RepeatFirst, RepeatWidth);
    if (!repeat)
        return fail(FrameError::BadRepeatCounter);
    frame.repeatCounter = *repeat;

    const auto patch = field(text, PatchFirst, PatchWidth);
    if (!patch)
        return fail(FrameError::BadPatch);
    frame.patch = *patch;

    // Only the first nine of the fifteen channel fields are parsed. Of the rest, only the last
    // column of channel 14 is read, as the trigger index.
    for (int k = 0; k < MeasurementFrame::ChannelCount; ++k) {
        const auto channel = field(text, ChannelFirst + ChannelStride * k, ChannelWidth);
        if (!channel)
            return fail(FrameError::BadChannel);
        frame.channels[k] = *channel;
    }

    const char16_t trigger = at(text, TriggerIndexColumn);
    if (trigger < u'0' || trigger > u'9')
        return fail(FrameError::BadTriggerIndex);
    frame.triggerIndex = trigger - u'0';

    const auto reference = field(text, ReferenceFirst, ReferenceWidth);
    if (!reference)
        return fail(FrameError::BadReference);
    frame.reference = *reference;

    const auto speed = field(text, SpeedFirst, SpeedWidth);
    if (!speed)
        return fail(FrameError::BadSpeed);
    frame.speed = *speed;

    if (error)
        *error = FrameError::None;
    return frame;
}

} // namespace

const char *FrameErrorText(FrameError error)
{
    switch (error) {
    case FrameError::None:
        return "no error";
    case FrameError::WrongLength:
        return "a measurement frame has exactly 99 characters";
    case FrameError::NotMeasurementFrame:
        return "a measurement frame begins with 'T'";
    case FrameError::BadHead:
        return "head position (column 2) is not 0 to 3";
    case FrameError::BadRepeatCounter:
        return "repeat counter (columns 4 to 11) is not a number";
    case FrameError::BadPatch:
        return "patch number (columns 13 to 14) is not a number";
    case FrameError::BadChannel:
        return "a spectral channel (channels 0 to 8) is not a number";
    case FrameError::BadTriggerIndex:
        return "trigger index (column 89) is not a digit";
    case FrameError::BadReference:
        return "reference value (columns 91 to 95) is not a number";
    case FrameError::BadSpeed:
        return "web speed (columns 97 to 99) is not a number";
    }
    // Reached only for values outside the enumerators.
    return "unknown error";
}

std::optional<MeasurementFrame> DecodeMeasurementFrame(
    std::string_view line, FrameError *error, MeasurementFrame *readSoFar)
{
    return decode(line.data(), line.size(), error, readSoFar);
}

std::optional<MeasurementFrame> DecodeMeasurementFrame(
    QStringView line, FrameError *error, MeasurementFrame *readSoFar)
{
    return decode(line.utf16(), static_cast<std::size_t>(line.size()), error, readSoFar);
}

namespace
{

// A whole decimal number with an optional sign between blanks or control characters.
std::optional<int> trimmedWholeNumber(std::string_view text, bool &exactlyZero)
{
    // Trims every byte up to the space, so control characters and NUL count as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    // Taken before the sign is removed, so only a bare "0" counts: "+0", "-0" and "00" read as 0
    // but leave it false.
    exactlyZero = text == "0";
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0'); // at most 3 digits
    }
    return negative ? -value : value;
}

} // namespace

FrameCut CutMeasurementFrame(std::string_view line)
{
    FrameCut cut;
    cut.frame = decode(line.data(), line.size(), &cut.error, &cut.readSoFar);
    // The speed is cut whenever the length is right, even when decoding failed earlier, so a line
    // with a garbled channel still yields its speed.
    if (line.size() == MeasurementFrame::Length)
        cut.speed = trimmedWholeNumber(line.substr(SpeedFirst, SpeedWidth), cut.speedZero);
    return cut;
}

bool EncodeMeasurementFrame(const MeasurementFrame &frame, std::array<char, MeasurementFrame::Length> &out)
{
    // Head and trigger index each occupy one column, so only one-digit values can be written.
    if (frame.head < 0 || frame.head > 3 || frame.triggerIndex < 0 || frame.triggerIndex > 9)
        return false;
    // The extra byte holds snprintf's terminator, which is not copied to out.
    char buffer[MeasurementFrame::Length + 1];
    int written
        = std::snprintf(buffer, sizeof buffer, "T%d %8d %2d", frame.head, frame.repeatCounter, frame.patch);
    // The widths add up to exactly 99 (14 + 15 x 5 + 10), and writing stops once the count reaches
    // 99 or snprintf fails. A too-wide value pushes the total past 99 and the check below returns
    // false. For example, a 9-digit repeat counter makes the header 15 characters and the total
    // 100.
    for (int k = 0;
         k < MeasurementFrame::ChannelFieldCount && written > 0 && written < MeasurementFrame::Length; ++k) {
        // Fields 9 to 13 are zeros. Field 14 carries the trigger index, so its digit lands in
        // column 88, where the decoder reads it.
        const int value = k < MeasurementFrame::ChannelCount ? frame.channels[k]
            : k == MeasurementFrame::ChannelFieldCount - 1   ? frame.triggerIndex
                                                             : 0;
        written += std::snprintf(buffer + written, sizeof buffer - written, " %4d", value);
    }
    if (written > 0 && written < MeasurementFrame::Length)
        written += std::snprintf(
            buffer + written, sizeof buffer - written, " %5d %3d", frame.reference, frame.speed);
    if (written != MeasurementFrame::Length)
        return false;
    for (int i = 0; i < MeasurementFrame::Length; ++i)
        out[i] = buffer[i];
    return true;
}

} // namespace tintor
