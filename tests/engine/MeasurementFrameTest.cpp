/*
 * Checks decoding, encoding and cutting of the 99-character measurement frame against one
 * reference line, kFrame. Each failure case overwrites a few columns of that line with
 * withColumns, so it differs from a valid frame only in the field under test, and the decoder must
 * name exactly that field. Decoding is run on both std::string and QString input. Encoding must
 * reproduce kFrame byte for byte. The cut must still give the speed when another field fails.
 */
#include "MeasurementFrame.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

using namespace tintor;

namespace
{

// Head 2, repeat 1234567, patch 5, channels 100..900, channel 14 = 3, reference 4321, speed 25.
const std::string kFrame
    = "T2  1234567  5  100  200  300  400  500  600  700  800  900    0    0    0    0    0    3"
      "  4321  25";

std::string withColumns(std::string line, int firstColumn, const std::string &text)
{
    // firstColumn is 1-based, and replace overwrites exactly text.size() characters, so the line
    // keeps its 99 characters and only the chosen columns change; for example, withColumns(kFrame,
    // 89, " ") blanks the trigger-index digit.
    line.replace(static_cast<std::size_t>(firstColumn - 1), text.size(), text);
    return line;
}

} // namespace

TEST(MeasurementFrame, DecodesEveryField)
{
    ASSERT_EQ(kFrame.size(), 99u);
    for (bool viaQString : { false, true }) {
        // Starting from a failure value proves that a successful decode writes FrameError::None
        // and does not just leave the output alone.
        FrameError error = FrameError::BadSpeed;
        const auto frame = viaQString ? DecodeMeasurementFrame(QString::fromStdString(kFrame), &error)
                                      : DecodeMeasurementFrame(kFrame, &error);
        ASSERT_TRUE(frame);
        EXPECT_EQ(error, FrameError::None);
        EXPECT_EQ(frame->head, 2);
        EXPECT_EQ(frame->repeatCounter, 1234567);
        EXPECT_EQ(frame->patch, 5);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(frame->channels[k], 100 * (k + 1));
        EXPECT_EQ(frame->triggerIndex, 3);
        EXPECT_EQ(frame->reference, 4321);
        EXPECT_EQ(frame->speed, 25);
    }
}

TEST(MeasurementFrame, EncodeIsTheHeadsLayout)
{
    MeasurementFrame frame;
    frame.head = 2;
    frame.repeatCounter = 1234567;
    frame.patch = 5;
    for (int k = 0; k < 9; ++k)
        frame.channels[k] = 100 * (k + 1);
    frame.triggerIndex = 3;
    frame.reference = 4321;
    frame.speed = 25;
    // The buffer has no terminator, and the comparison with kFrame passes only when Length equals
    // the frame's 99 characters.
    std::array<char, MeasurementFrame::Length> out {};
    ASSERT_TRUE(EncodeMeasurementFrame(frame, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), kFrame);

    frame.channels[0] = 12345; // five digits do not fit a channel field
    EXPECT_FALSE(EncodeMeasurementFrame(frame, out));
}

TEST(MeasurementFrame, ReportsTheFieldThatFails)
{
    struct Case {
        std::string line;
        FrameError expected;
    };
    // Lines of 98 or 100 characters fail on length before any field is read. Columns 16 to 19 lie
    // inside the first channel field, 56 to 59 inside channel 8 and 97 to 99 inside the speed. A
    // blank field, a trailing space ("5 "), an inner space ("2 5") or a decimal point each make a
    // field unreadable.
    const Case cases[] = {
        { kFrame.substr(0, 98), FrameError::WrongLength },
        { kFrame + " ", FrameError::WrongLength },
        { withColumns(kFrame, 1, "S"), FrameError::NotMeasurementFrame },
        { withColumns(kFrame, 2, "4"), FrameError::BadHead },
        { withColumns(kFrame, 2, " "), FrameError::BadHead },
        { withColumns(kFrame, 4, "        "), FrameError::BadRepeatCounter },
        { withColumns(kFrame, 4, "  12x456"), FrameError::BadRepeatCounter },
        { withColumns(kFrame, 13, "5 "), FrameError::BadPatch },
        { withColumns(kFrame, 16, "    "), FrameError::BadChannel },
        { withColumns(kFrame, 56, " 9.0"), FrameError::BadChannel }, // channel 8
        { withColumns(kFrame, 89, " "), FrameError::BadTriggerIndex },
        { withColumns(kFrame, 91, "   - "), FrameError::BadReference },
        { withColumns(kFrame, 97, "2 5"), FrameError::BadSpeed },
    };
    for (const Case &c : cases) {
        // Starting from None means each case must set the error itself.
        FrameError error = FrameError::None;
        EXPECT_FALSE(DecodeMeasurementFrame(c.line, &error)) << c.line;
        EXPECT_EQ(error, c.expected) << c.line;
        EXPECT_STRNE(FrameErrorText(error), "");
    }
}

TEST(MeasurementFrame, UnusedChannelsAndSignsAreAccepted)
{
    // Channels 9 to 13 are not read by the host; a negative channel is still a number.
    const auto frame = DecodeMeasurementFrame(withColumns(withColumns(kFrame, 61, "????"), 16, " -12"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->channels[0], -12);
}

// The protocol cuts a frame once: the decoded fields, or the failure, and the speed on its own,
// which decides where a frame with a bad field is shown.
TEST(MeasurementFrame, CutGivesTheSpeedAlsoWhenAnotherFieldFails)
{
    struct Case {
        std::string line;
        FrameError error;
        std::optional<int> speed;
        bool speedZero;
    };
    // Speed and speedZero are judged apart from the other fields. "0  " trims to "0", so speedZero
    // is true even though the full decode rejects the field. " +0" parses to 0 but is not the text
    // "0". "2 5" gives no speed, and a wrong length gives neither speed nor frame.
    const Case cases[] = {
        { kFrame, FrameError::None, 25, false },
        { withColumns(kFrame, 16, "  x "), FrameError::BadChannel, 25, false },
        { withColumns(kFrame, 97, "  0"), FrameError::None, 0, true },
        { withColumns(kFrame, 97, "0  "), FrameError::BadSpeed, 0, true }, // trimmed both ways
        { withColumns(kFrame, 97, " +0"), FrameError::None, 0, false }, // zero, but not the text "0"
        { withColumns(kFrame, 97, "2 5"), FrameError::BadSpeed, std::nullopt, false },
        { kFrame.substr(0, 98), FrameError::WrongLength, std::nullopt, false },
    };
    for (const Case &c : cases) {
        const FrameCut cut = CutMeasurementFrame(c.line);
        EXPECT_EQ(cut.error, c.error) << c.line;
        // A decoded frame is present exactly when the error is None.
        EXPECT_EQ(cut.frame.has_value(), c.error == FrameError::None) << c.line;
        EXPECT_EQ(cut.speed, c.speed) << c.line;
        EXPECT_EQ(cut.speedZero, c.speedZero) << c.line;
    }
    const FrameCut bad = CutMeasurementFrame(withColumns(kFrame, 89, "x"));
    EXPECT_EQ(bad.error, FrameError::BadTriggerIndex);
    EXPECT_EQ(bad.readSoFar.repeatCounter, 1234567); // the fields before the bad one were read
    // The trigger index comes before the reference in the line, so reading stops there and
    // reference stays 0.
    EXPECT_EQ(bad.readSoFar.reference, 0);
}
