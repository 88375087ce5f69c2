#include "PressRecord.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

struct RecordCase {
    PressValues values;
    const char *record;
};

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

TEST(PressRecord, WiderValuesMakeTheRecordLonger)
{
    const QByteArray record = PressRecord({ 3, 2, 7, 145, -1000, 1234, 65280 });
    EXPECT_EQ(record.size(), 37);
    EXPECT_EQ(record, QByteArray("3 2 7145-1000            1234   65280"));
    EXPECT_EQ(PressRecord({ 100, 2, 7, 145, 0, 1, 1 }).size(), 37);
    EXPECT_EQ(PressRecord({ 1, 2, 7, 145, 0, 1, 16777216000LL }).size(), 39);
}

TEST(PressRecord, SerialLineCarriesTheDensityWithTwoDecimals)
{
    EXPECT_EQ(SerialPressLine({ 3, 2, 7, 145, -12, 1234, 65280 }),
        QByteArray(" 3 2  7 1.45  -12             1234    65280"));
    EXPECT_EQ(SerialPressLine({ 12, 1, 64, 5, 0, 0, 0 }),
        QByteArray("12 1 64 0.05    0                0        0"));
    EXPECT_EQ(SerialPressLine({ 0, 1, 1, 299, 0, 0, 0 }).mid(8, 4), QByteArray("2.99"));
}

} // namespace
