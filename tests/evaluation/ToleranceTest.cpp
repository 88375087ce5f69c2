/*
 * Checks the three classes ClassifyField gives for a density, a reference, a pre-alarm tolerance
 * and an alarm tolerance, as parameterised tests. Each Band row holds the four inputs and the
 * expected class. BandName turns a row into both the test name and the failure text, through
 * NameOf and PrintTo.
 */
#include "ClassifyField.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace tintor;

namespace
{

struct Band {
    int d, r, pt, at;
    FieldClass expected;
};

// Readable in failure messages and in the test names: density, reference, pre-alarm and alarm tolerance.
std::string BandName(const Band &b)
{
    return "d" + std::to_string(b.d) + "_r" + std::to_string(b.r) + "_pt" + std::to_string(b.pt) + "_at"
        + std::to_string(b.at);
}

// gtest picks up this overload for Band values, so failures print the band name rather than raw
// bytes.
void PrintTo(const Band &b, std::ostream *os)
{
    *os << BandName(b);
}

// The names hold only letters, digits and underscores, which gtest test names need.
std::string NameOf(const ::testing::TestParamInfo<Band> &info)
{
    return BandName(info.param);
}

class ToleranceBands : public ::testing::TestWithParam<Band>
{
};

TEST_P(ToleranceBands, OpenBands)
{
    const Band b = GetParam();
    EXPECT_EQ(ClassifyField(b.d, b.r, b.pt, b.at), b.expected) << b.d;
}

// Around 120 with tolerances 5 and 10: a distance below 5 is in tolerance, from 5 to 9 is a
// pre-alarm, and 10 or more is an alarm, both above and below the reference.
INSTANTIATE_TEST_SUITE_P(Reference120, ToleranceBands,
    ::testing::Values(Band { 116, 120, 5, 10, FieldClass::InTolerance },
        Band { 120, 120, 5, 10, FieldClass::InTolerance }, Band { 124, 120, 5, 10, FieldClass::InTolerance },
        Band { 115, 120, 5, 10, FieldClass::Prealarm }, Band { 125, 120, 5, 10, FieldClass::Prealarm },
        Band { 111, 120, 5, 10, FieldClass::Prealarm }, Band { 129, 120, 5, 10, FieldClass::Prealarm },
        Band { 110, 120, 5, 10, FieldClass::Alarm }, Band { 130, 120, 5, 10, FieldClass::Alarm },
        Band { 0, 120, 5, 10, FieldClass::Alarm }, Band { 299, 120, 5, 10, FieldClass::Alarm }),
    NameOf);

// A pre-alarm band wider than the alarm band: everything outside the pre-alarm band is an alarm.
INSTANTIATE_TEST_SUITE_P(UnreachablePrealarm, ToleranceBands,
    ::testing::Values(Band { 128, 120, 10, 5, FieldClass::InTolerance },
        Band { 130, 120, 10, 5, FieldClass::Alarm }, Band { 110, 120, 10, 5, FieldClass::Alarm },
        Band { 140, 120, 10, 5, FieldClass::Alarm }),
    NameOf);

// Reference 0 (none) and tolerances of 0.
INSTANTIATE_TEST_SUITE_P(Zeroes, ToleranceBands,
    ::testing::Values(Band { 0, 0, 5, 10, FieldClass::InTolerance },
        Band { 4, 0, 5, 10, FieldClass::InTolerance }, Band { 7, 0, 5, 10, FieldClass::Prealarm },
        Band { 120, 0, 5, 10, FieldClass::Alarm }, Band { 120, 120, 0, 10, FieldClass::Prealarm },
        Band { 121, 120, 0, 10, FieldClass::Prealarm }, Band { 120, 120, 0, 0, FieldClass::Alarm },
        Band { 120, 120, 5, 0, FieldClass::InTolerance }),
    NameOf);

} // namespace
