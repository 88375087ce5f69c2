#pragma once

#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tintor
{

// Why a received line is not a usable measurement frame.
enum class FrameError {
    None,
    WrongLength, // not exactly 99 characters
    NotMeasurementFrame, // does not begin with 'T'
    BadHead, // column 2 is not a head position '0' to '3'
    BadRepeatCounter, // columns 4 to 11
    BadPatch, // columns 13 to 14
    BadChannel, // one of channels 0 to 8
    BadTriggerIndex, // column 89
    BadReference, // columns 91 to 95
    BadSpeed, // columns 97 to 99
};

// Plain English description of a decoding failure, for logs and the service tool.
const char *FrameErrorText(FrameError error);

// One decoded 'T' line of a measuring head: 99 fixed columns, numbers right-aligned and blank-padded.
struct MeasurementFrame {
    static constexpr int Length = 99;
    static constexpr int ChannelCount = 9; // spectral channels the host uses
    static constexpr int ChannelFieldCount = 15; // channel fields on the wire

    int head = 0; // position on the wire, 0 to 3
    int repeatCounter = 0; // the head's own repeat counter
    int patch = 0; // patch within the current trigger, 0-based
    std::array<int, ChannelCount> channels {};
    int triggerIndex = 0; // last digit of channel 14: trigger index within the strip
    int reference = 0;
    int speed = 0; // web speed in 0.1 m/s
};

// Decodes a line without its CR LF. Never allocates. On failure returns nothing and, when asked, the
// reason and the fields read before the failing one (in column order; the others keep 0).
std::optional<MeasurementFrame> DecodeMeasurementFrame(
    std::string_view line, FrameError *error = nullptr, MeasurementFrame *readSoFar = nullptr);
std::optional<MeasurementFrame> DecodeMeasurementFrame(
    QStringView line, FrameError *error = nullptr, MeasurementFrame *readSoFar = nullptr);

// A received line of measurement-frame shape (99 characters, 'T') cut into its fields once: the
// decoded frame, or the reason it failed and the fields read before the failing one, and the web
// speed read on its own, since a frame with a bad field is still shown by its speed.
struct FrameCut {
    std::optional<MeasurementFrame> frame;
    FrameError error = FrameError::None;
    MeasurementFrame readSoFar;
    // Columns 97 to 99 with blanks trimmed: a whole number, or nothing.
    std::optional<int> speed;
    // The trimmed speed columns are exactly "0" (a frame at standstill).
    bool speedZero = false;
};

FrameCut CutMeasurementFrame(std::string_view line);

// Writes a frame in the heads' layout: "T", head digit, " %8d", " %2d", fifteen " %4d", " %5d", " %3d".
// Channels 9 to 13 are written as 0 and channel 14 as the trigger index.
// Returns false (and writes nothing usable) when a value does not fit its field.
bool EncodeMeasurementFrame(const MeasurementFrame &frame, std::array<char, MeasurementFrame::Length> &out);

} // namespace tintor
