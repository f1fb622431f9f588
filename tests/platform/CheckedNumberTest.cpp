/*
 * Checks the conversions from double to whole numbers and to float. There are three roundings.
 * Whole returns a std::optional and gives nullopt when the rounded result lies outside the target
 * type or a given range. Clamped pins a value to the ends of the type, and Single converts to
 * float.
 */
#include "CheckedNumber.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using CheckedNumber::Rounding;
using CheckedNumber::Whole;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(CheckedNumber, EachRoundingMakesTheNumberWhole) {
    const struct {
        double value;
        double halfEven;
        double halfAway;
        double truncated;
    } cases[] = {{2.5, 2, 3, 2},   {3.5, 4, 4, 3},  {-2.5, -2, -3, -2},  {2.4999, 2, 2, 2},
                 {-0.5, 0, -1, 0}, {7.75, 8, 8, 7}, {-7.75, -8, -8, -7}, {0, 0, 0, 0}};
    // Half-even sends ties to the even neighbour (2.5 to 2, 3.5 to 4). Half-away sends them away
    // from zero (-2.5 to -3). Truncation drops the fraction toward zero (-7.75 to -7).
    for (const auto& c : cases) {
        EXPECT_EQ(CheckedNumber::Rounded(c.value, Rounding::HalfEven), c.halfEven) << c.value;
        EXPECT_EQ(CheckedNumber::Rounded(c.value, Rounding::HalfAway), c.halfAway) << c.value;
        EXPECT_EQ(CheckedNumber::Rounded(c.value, Rounding::Truncate), c.truncated) << c.value;
    }
}

TEST(CheckedNumber, ANumberFitsOnlyWithinItsTypesRange) {
    EXPECT_EQ(Whole<int>(2147483647.0), 2147483647);
    EXPECT_EQ(Whole<int>(-2147483648.0), -2147483648);
    EXPECT_EQ(Whole<int>(2147483647.4), 2147483647);
    // The range check applies after rounding: 2147483647.5 is a tie and rounds up to 2147483648,
    // one past the largest int, while truncating it gives the largest int itself.
    EXPECT_EQ(Whole<int>(2147483647.5), std::nullopt); // rounds past the end
    EXPECT_EQ(Whole<int>(2147483647.5, Rounding::Truncate), 2147483647);
    EXPECT_EQ(Whole<int>(2147483648.0), std::nullopt);
    EXPECT_EQ(Whole<int>(-2147483649.0), std::nullopt);
    EXPECT_EQ(Whole<std::int16_t>(32767.0), 32767);
    EXPECT_EQ(Whole<std::int16_t>(32768.0), std::nullopt);
    EXPECT_EQ(Whole<std::int16_t>(4294967295.0), std::nullopt);
    EXPECT_EQ(Whole<quint16>(-1.0), std::nullopt);
    EXPECT_EQ(Whole<quint16>(65535.0), 65535);
    // 2^63 is what the largest 64-bit number becomes as a double, and does not fit.
    EXPECT_EQ(Whole<qint64>(9223372036854775807.0), std::nullopt);
    // -2^63 is exact as a double and is the minimum itself, so the low end fits where the high end
    // did not.
    EXPECT_EQ(Whole<qint64>(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Whole<qint64>(1e300), std::nullopt);
}

TEST(CheckedNumber, NaNAndInfinitiesNeverFit) {
    for (const double value : {kNaN, kInfinity, -kInfinity}) {
        for (const Rounding rounding :
             {Rounding::HalfEven, Rounding::HalfAway, Rounding::Truncate}) {
            EXPECT_EQ(Whole<int>(value, rounding), std::nullopt);
            EXPECT_EQ(Whole<qint64>(value, rounding), std::nullopt);
        }
        EXPECT_EQ(CheckedNumber::Single(value), std::nullopt);
    }
}

TEST(CheckedNumber, AGivenRangeNarrowsTheType) {
    EXPECT_EQ(Whole<int>(1.0, Rounding::HalfEven, 1, 32767), 1);
    // 0.4 rounds to 0, below the lower bound of 1, so the narrower range refuses it even though
    // int could hold it.
    EXPECT_EQ(Whole<int>(0.4, Rounding::HalfEven, 1, 32767), std::nullopt);
    EXPECT_EQ(Whole<int>(32767.4, Rounding::HalfEven, 1, 32767), 32767);
    EXPECT_EQ(Whole<int>(32768.0, Rounding::HalfEven, 1, 32767), std::nullopt);
}

TEST(CheckedNumber, ClampedStopsAtTheEndsOfTheType) {
    // 12.5 becomes 12, so a tie here does not go away from zero. Values past either end stop at
    // 32767 or -32768.
    EXPECT_EQ(CheckedNumber::Clamped<std::int16_t>(12.5), 12);
    EXPECT_EQ(CheckedNumber::Clamped<std::int16_t>(1e9), 32767);
    EXPECT_EQ(CheckedNumber::Clamped<std::int16_t>(-1e9), -32768);
    EXPECT_EQ(CheckedNumber::Clamped<int>(kInfinity), std::numeric_limits<int>::max());
    // NaN is above and below nothing, and it lands on the lowest int.
    EXPECT_EQ(CheckedNumber::Clamped<int>(kNaN), std::numeric_limits<int>::min());
}

TEST(CheckedNumber, SingleKeepsWhatAFloatCanHold) {
    EXPECT_EQ(CheckedNumber::Single(29.5), 29.5f);
    EXPECT_EQ(CheckedNumber::Single(-1e38), -1e38f);
    // 1e39 lies past the largest finite float, about 3.4e38, so it does not fit.
    EXPECT_EQ(CheckedNumber::Single(1e39), std::nullopt);
    EXPECT_EQ(CheckedNumber::Single(-1e300), std::nullopt);
}

} // namespace
