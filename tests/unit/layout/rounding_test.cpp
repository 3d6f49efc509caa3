#include "layout/rounding.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace gemsight::layout {
namespace {

TEST(RoundingTest, RoundsHalfToEvenAndTruncatesTowardZero) {
    struct Case {
        double value;
        int rounded;
        int truncated;
    };
    const Case cases[] = {
        {2528.5, 2528, 2528}, {450.5, 450, 450},     {977.5, 978, 977}, {0.5, 0, 0},
        {1.5, 2, 1},          {-0.5, 0, 0},          {-1.5, -2, -1},    {283.75, 284, 283},
        {819.75, 820, 819},   {1093.33, 1093, 1093}, {66.67, 67, 66},   {-2.7, -3, -2},
        {7.0, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_half_even(c.value), c.rounded) << c.value;
        EXPECT_EQ(truncate_toward_zero(c.value), c.truncated) << c.value;
    }
}

TEST(RoundingTest, RefusesValuesThatDoNotFitAPixel) {
    const double too_large = static_cast<double>(std::numeric_limits<int>::max()) * 4.0;
    EXPECT_THROW((void)round_half_even(too_large), std::range_error);
    EXPECT_THROW((void)truncate_toward_zero(-too_large), std::range_error);
    EXPECT_THROW((void)round_half_even(std::numeric_limits<double>::quiet_NaN()), std::range_error);
}

} // namespace
} // namespace gemsight::layout
