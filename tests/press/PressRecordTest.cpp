/*
 * Tests the fixed-width press record, its clamping of oversized values, and the serial line form.
 * PressRecord writes seven values (ink, head, patch, density, difference, sheet, colour) into
 * fields of 2, 1, 2, 3, 4, 16 and 8 characters, 36 in all. FitToPressRecord clamps each value that
 * does not fit its field and sets one bit per clamped field. SerialPressLine prints the same
 * values in a wider line, with the density in hundredths and a chosen decimal separator. The
 * parameterized cases print their expected record through PrintTo when they fail.
 */
#include "PressRecord.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tintor;

namespace
{

struct RecordCase {
    PressValues values;
    const char *record;
};

// Lets GoogleTest name a failing parameter by its expected record instead of dumping its bytes.
void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.record;
}

class PressRecordCases : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(PressRecordCases, FormatsFieldByField)
{
    const RecordCase &c = GetParam();
    EXPECT_EQ(PressRecord(c.values), QByteArray(c.record));
}

// The ink field is left-aligned ("3 " and "12"), while the other fields are right-aligned and
// padded with blanks.
INSTANTIATE_TEST_SUITE_P(Records, PressRecordCases,
    ::testing::Values(
        // 3, blank, 2, blank, 7, 145, blank, -12, twelve blanks, 1234, three blanks, 65280
        RecordCase { { 3, 2, 7, 145, -12, 1234, 65280 }, "3 2 7145 -12            1234   65280" },
        // 12164, two blanks, 0, three blanks, 0, fifteen blanks, 0, seven blanks, 0
        RecordCase { { 12, 1, 64, 0, 0, 0, 0 }, "12164  0   0               0       0" },
        // the largest values that still fit their fields
        RecordCase { { 99, 4, 64, 299, -999, 9999999999999999LL, 16777215 },
            "99464299-999999999999999999916777215" }));

TEST(PressRecord, RecordsOfValuesInRangeAreThirtySixCharacters)
{
    EXPECT_EQ(PressRecord({ 3, 2, 7, 145, -12, 1234, 65280 }).size(), PressRecordLength);
    EXPECT_EQ(PressRecord({ 0, 1, 1, 0, 0, 0, 0 }).size(), PressRecordLength);
}

// Values too wide for their fields become the widest value of the same sign that fits, so the
// record keeps its 36 characters and the receiver accepts it.
struct WideCase {
    PressValues values;
    const char *record;
    unsigned clamped;
};

void PrintTo(const WideCase &c, std::ostream *os)
{
    *os << c.record;
}

class WideValueCases : public ::testing::TestWithParam<WideCase>
{
};

// Turns a field into the bit it holds in FittedPressValues::clamped, using the field's enumerator
// value as the bit position.
constexpr unsigned bit(PressField field)
{
    return 1u << static_cast<int>(field);
}

TEST_P(WideValueCases, AreClampedToTheirField)
{
    const WideCase &c = GetParam();
    // The clamp mask is checked alongside the record it produces, so a test fails if a field is
    // clamped without being flagged or flagged without being clamped.
    const FittedPressValues fitted = FitToPressRecord(c.values);
    EXPECT_EQ(fitted.clamped, c.clamped);
    EXPECT_EQ(PressRecord(c.values), QByteArray(c.record));
    EXPECT_EQ(PressRecord(c.values).size(), PressRecordLength);
}

// Worked example: a difference of -1236 needs five characters, so it is clamped to -999, the
// widest negative value that fits four characters, and only the Difference bit is set.
INSTANTIATE_TEST_SUITE_P(Records, WideValueCases,
    ::testing::Values(WideCase { { 3, 2, 7, 145, -1236, 1234, 65280 }, "3 2 7145-999            1234   65280",
                          bit(PressField::Difference) },
        WideCase { { 3, 2, 7, 145, -1000, 1234, 65280 }, "3 2 7145-999            1234   65280",
            bit(PressField::Difference) },
        WideCase { { 3, 2, 7, 145, 12345, 1234, 65280 }, "3 2 71459999            1234   65280",
            bit(PressField::Difference) },
        WideCase { { 100, 12, 640, 3000, 0, 1, 1 }, "99999999   0               1       1",
            bit(PressField::Ink) | bit(PressField::Head) | bit(PressField::Patch)
                | bit(PressField::Density) },
        WideCase { { -10, -1, -10, -100, 0, -1, -1 }, "-90-9-99   0              -1      -1",
            bit(PressField::Ink) | bit(PressField::Head) | bit(PressField::Patch)
                | bit(PressField::Density) },
        WideCase { { 1, 2, 7, 145, 0, 10000000000000000LL, 16777216000LL },
            "1 2 7145   0999999999999999999999999", bit(PressField::Sheet) | bit(PressField::Colour) },
        WideCase {
            { 1, 2, 7, 145, 0, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() },
            "1 2 7145   0-999999999999999-9999999", bit(PressField::Sheet) | bit(PressField::Colour) },
        WideCase { { std::numeric_limits<int>::min(), 1, 1, std::numeric_limits<int>::max(), 0, 0, 0 },
            "-91 1999   0               0       0", bit(PressField::Ink) | bit(PressField::Density) }));

TEST(PressRecord, ValuesThatFitAreLeftAsTheyAre)
{
    // These are the field maxima from the first parameter list. None is clamped, and the values
    // come back equal to the input.
    const PressValues values { 99, 4, 64, 299, -999, 9999999999999999LL, 16777215 };
    const FittedPressValues fitted = FitToPressRecord(values);
    EXPECT_EQ(fitted.clamped, 0u);
    EXPECT_EQ(fitted.values, values);
}

TEST(PressRecord, SerialLineCarriesTheDensityWithTwoDecimals)
{
    // The density 145 becomes "1.45" and 5 becomes "0.05"; the line is wider than the 36-character
    // record.
    EXPECT_EQ(SerialPressLine({ 3, 2, 7, 145, -12, 1234, 65280 }),
        QByteArray(" 3 2  7 1.45  -12             1234    65280"));
    EXPECT_EQ(SerialPressLine({ 12, 1, 64, 5, 0, 0, 0 }),
        QByteArray("12 1 64 0.05    0                0        0"));
    // Characters 8 to 11 of the line hold the density field.
    EXPECT_EQ(SerialPressLine({ 0, 1, 1, 299, 0, 0, 0 }).mid(8, 4), QByteArray("2.99"));
    // A locale with a decimal comma: 1.25 goes out as 1,25.
    EXPECT_EQ(SerialPressLine({ 1, 1, 1, 125, 0, 0, 0 }, ',').mid(8, 4), QByteArray("1,25"));
}

} // namespace
