#include "scanner/game_pace.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gemsight::scanner {
namespace {

TEST(GamePace, TheLongLimitFollowsTheSlowestAnswerWithinItsBounds) {
    struct Case {
        std::vector<double> answers;
        double limit;
    };
    const std::vector<Case> cases{
        {{}, GamePace::MAX_LIMIT_SECONDS},    // nothing learnt yet: the game may be very slow
        {{0.05, 0.12}, 2.0},                  // a quick game: never less than two seconds
        {{0.3, 1.2, 0.6}, 4.8},               // four times the slowest
        {{3.0}, GamePace::MAX_LIMIT_SECONDS}, // never more than the upper bound
        {{-1.0, std::numeric_limits<double>::quiet_NaN(), 0.7}, 2.8}, // nonsense is not learnt
    };
    for (const Case& c : cases) {
        GamePace pace;
        for (const double answer : c.answers) {
            pace.record(answer);
        }
        EXPECT_DOUBLE_EQ(pace.long_limit_seconds(), c.limit) << c.answers.size() << " answers";
    }
}

TEST(GamePace, SummaryGivesFastestMedianSlowestAndLimit) {
    GamePace pace;
    for (const double answer : {0.4, 0.1, 0.3, 0.2}) {
        pace.record(answer);
    }
    const GamePace::Summary summary = pace.summary();
    EXPECT_EQ(summary.answers, 4);
    EXPECT_DOUBLE_EQ(summary.fastest_seconds, 0.1);
    EXPECT_DOUBLE_EQ(summary.median_seconds, 0.25);
    EXPECT_DOUBLE_EQ(summary.slowest_seconds, 0.4);
    EXPECT_DOUBLE_EQ(summary.limit_seconds, 2.0);
}

} // namespace
} // namespace gemsight::scanner
