// The trust tests behind an unreadable verdict: plain regions, plain level squares, levels that fit
// their stats, and how an unreadable part is named.
#include "scanner/reading_checks.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace gemsight::scanner {
namespace {

TEST(ReadingChecks, OnlyANearlyFlatRegionIsPlain) {
    cv::Mat flat(32, 192, CV_8UC3, cv::Scalar(44, 38, 34));
    EXPECT_TRUE(is_plain_region(flat, EMPTY_ROW_MAX_STDDEV));
    cv::Mat text = flat.clone();
    cv::putText(text, "stat", {10, 24}, cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(235, 235, 235), 2);
    EXPECT_FALSE(is_plain_region(text, EMPTY_ROW_MAX_STDDEV));
    cv::Mat half = flat.clone();
    half(cv::Rect(0, 16, 192, 16)).setTo(cv::Scalar(36, 32, 30)); // a dark banner's edge: small but real
    EXPECT_FALSE(is_plain_region(half, 2.0));
    EXPECT_FALSE(is_plain_region(cv::Mat(), EMPTY_ROW_MAX_STDDEV));
    cv::Mat grey(5, 5, CV_8UC1, cv::Scalar(200));
    EXPECT_TRUE(is_plain_region(grey, LEVEL_SQUARE_MAX_STDDEV));
}

TEST(ReadingChecks, LevelSquaresMustEachBePlainAndInside) {
    cv::Mat panel(60, 120, CV_8UC3, cv::Scalar(44, 38, 34));
    const std::vector<core::Point> points{{10, 30}, {27, 30}, {44, 30}};
    cv::circle(panel, {10, 30}, 5, cv::Scalar(250, 250, 250), cv::FILLED);
    cv::circle(panel, {27, 30}, 5, cv::Scalar(92, 88, 84), cv::FILLED);
    EXPECT_TRUE(level_squares_plain(panel, points, 2));
    cv::Mat edge = panel.clone();
    cv::line(edge, {0, 29}, {119, 29}, cv::Scalar(170, 200, 215), 1); // a banner border across the row
    EXPECT_FALSE(level_squares_plain(edge, points, 2));
    EXPECT_FALSE(level_squares_plain(panel, {{1, 30}}, 2)) << "a square that leaves the image";
}

TEST(ReadingChecks, EveryStatHasALevelAndAnEmptyRowNone) {
    EssenceData data;
    data.stats = {std::string("A"), std::nullopt, std::string("C")};
    data.levels = {3, std::nullopt, 1};
    EXPECT_FALSE(levels_not_fitting_stats(data));
    data.levels[2] = std::nullopt;
    ASSERT_TRUE(levels_not_fitting_stats(data));
    EXPECT_EQ(levels_not_fitting_stats(data)->row, 2);
    data.levels[2] = 1;
    data.levels[1] = 2;
    ASSERT_TRUE(levels_not_fitting_stats(data));
    EXPECT_EQ(levels_not_fitting_stats(data)->part, UnreadableReading::Part::level);
    EXPECT_EQ(levels_not_fitting_stats(data)->row, 1);
}

TEST(ReadingChecks, AnUnreadablePartNamesItsRowAndScore) {
    EXPECT_EQ(
        (UnreadableReading{.part = UnreadableReading::Part::stat, .row = 1, .best_score = 0.4123}).describe(),
        "第 2 条属性（最佳匹配分数 0.412）");
    EXPECT_EQ((UnreadableReading{.part = UnreadableReading::Part::level, .row = 0}).describe(),
              "第 1 条属性的等级");
    EXPECT_EQ((UnreadableReading{.part = UnreadableReading::Part::rarity, .best_score = 0.5}).describe(),
              "稀有度（最佳匹配分数 0.500）");
}

} // namespace
} // namespace gemsight::scanner
