/*
 * Checks that ReferenceHundredths turns a density into whole hundredths or refuses it with a
 * reason, and that ReferenceInRange accepts stored hundredths only from 0 to 299. The case table
 * expects rounding to the nearest hundredth before the range check: 2.994 gives 299 and -0.004
 * gives 0, while 2.995 and -0.01 are refused. NaN, infinities and huge magnitudes must be refused
 * too.
 */
#include "ReferenceDensity.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tintor;

namespace
{

struct DensityCase {
    double density;
    std::optional<int32_t> hundredths;
};

// Lets gtest show each case by its density in test names and failure output.
void PrintTo(const DensityCase &c, std::ostream *os)
{
    *os << c.density;
}

class ReferenceDensityCases : public ::testing::TestWithParam<DensityCase>
{
};

TEST_P(ReferenceDensityCases, AreTakenInHundredthsOrRefusedWithAReason)
{
    const DensityCase &c = GetParam();
    QString reason;
    EXPECT_EQ(ReferenceHundredths(c.density, &reason), c.hundredths);
    // A reason is written exactly when the value is refused, so an empty reason must go with an
    // accepted value.
    EXPECT_EQ(reason.isEmpty(), c.hundredths.has_value()) << reason.toStdString();
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Densities, ReferenceDensityCases,
    ::testing::Values(DensityCase { 1.45, 145 }, DensityCase { 0.0, 0 }, DensityCase { 2.99, 299 },
        DensityCase { 2.994, 299 }, DensityCase { -0.004, 0 }, DensityCase { 2.995, std::nullopt },
        DensityCase { 12.5, std::nullopt }, DensityCase { -0.01, std::nullopt },
        DensityCase { nan, std::nullopt }, DensityCase { inf, std::nullopt },
        DensityCase { -inf, std::nullopt }, DensityCase { 1e300, std::nullopt },
        DensityCase { -1e300, std::nullopt }));

TEST(ReferenceDensity, ReasonsNameTheValue)
{
    QString reason;
    EXPECT_FALSE(ReferenceHundredths(12.5, &reason));
    EXPECT_EQ(reason, QStringLiteral("the reference 12.5 lies outside 0.00 to 2.99"));
    EXPECT_FALSE(ReferenceHundredths(nan, &reason));
    EXPECT_EQ(reason, QStringLiteral("the reference nan is not a density"));
}

TEST(ReferenceDensity, StoredHundredthsFrom0To299)
{
    for (const std::int64_t good : { 0, 1, 145, 299 })
        EXPECT_TRUE(ReferenceInRange(good)) << good;
    for (const std::int64_t bad :
        std::initializer_list<std::int64_t> { -1, 300, 1250, std::numeric_limits<std::int64_t>::min() }) {
        QString reason;
        EXPECT_FALSE(ReferenceInRange(bad, &reason)) << bad;
        EXPECT_FALSE(reason.isEmpty());
    }
}

} // namespace
