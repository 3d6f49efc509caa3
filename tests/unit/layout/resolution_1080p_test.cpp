#include "layout/resolution_1080p.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace gemsight::layout {
namespace {

using core::Point;
using core::Region;

Region region(int x0, int y0, int x1, int y1) {
    return {{x0, y0}, {x1, y1}};
}

TEST(Resolution1080pTest, GridListsAreTruncatedNotRounded) {
    const Resolution1080p profile;
    EXPECT_EQ(profile.essence_icon_x_list(),
              (std::vector<int>{128, 283, 439, 595, 751, 906, 1062, 1218, 1374}));
    EXPECT_EQ(profile.essence_icon_y_list(), (std::vector<int>{196, 351, 507, 663, 819}));
}

TEST(Resolution1080pTest, LevelIconPointsAreBuiltRowByRow) {
    const Resolution1080p profile;
    const PointGrid points = profile.STATS_LEVEL_ICON_POINTS();
    ASSERT_EQ(points.size(), 3U);
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(points[s].size(), 6U);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(points[s][k], (Point{1503 + 17 * k, 395 + 56 * s})) << "stat " << s << " icon " << k;
        }
    }
    EXPECT_EQ(points[0][0], (Point{1503, 395}));
    EXPECT_EQ(points[2][5], (Point{1588, 507}));
}

TEST(Resolution1080pTest, FixedMembersMatchMeasuredValues) {
    const Resolution1080p p;
    EXPECT_EQ(p.RESOLUTION(), (core::Size{1920, 1080}));
    const std::pair<Region, Region> regions[] = {
        {p.ESSENCE_UI_ROI(), region(38, 66, 143, 106)},
        {p.AREA(), region(1465, 79, 1883, 532)},
        {p.DEPRECATE_BUTTON_ROI(), region(1790, 270, 1823, 302)},
        {p.LOCK_BUTTON_ROI(), region(1825, 270, 1857, 302)},
        {p.STATS_0_ROI(), region(1508, 358, 1700, 390)},
        {p.STATS_1_ROI(), region(1508, 416, 1700, 448)},
        {p.STATS_2_ROI(), region(1508, 468, 1700, 500)},
        {p.RARITY_ROI(), region(1468, 78, 1472, 82)},
        {p.MASK_ESSENCE_REGION_UID(), region(0, 1040, 270, 1080)},
        {p.MASK_ESSENCE_REGION_CURRENCY(), region(1340, 20, 1810, 70)},
        {p.LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI(), region(340, 68, 702, 208)},
        {p.DELIVERY_JOB_REWARD_ROI(), region(1251, 252, 1413, 989)},
    };
    for (const auto& [actual, expected] : regions) {
        EXPECT_EQ(actual, expected);
    }
    const std::pair<Point, Point> points[] = {
        {p.DEPRECATE_BUTTON_POS(), {1807, 284}},
        {p.LOCK_BUTTON_POS(), {1839, 286}},
        {p.DELIVERY_JOB_REFRESH_BUTTON_POINT(), {1745, 1003}},
        {p.DRAG_START_POS(), {750, 870}},
        {p.DRAG_END_POS(), {750, 50}},
        {p.SCROLLBAR_CHECK_POS(), {1453, 950}},
    };
    for (const auto& [actual, expected] : points) {
        EXPECT_EQ(actual, expected);
    }
}

TEST(Resolution1080pTest, CropsHaveTheirMeasuredSizesAndClickPointsLieInsideTheirRegions) {
    const Resolution1080p p;
    const cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(0, 0, 0));
    const auto crop = [&frame](const Region& r) {
        return frame(cv::Range(r.y0(), r.y1()), cv::Range(r.x0(), r.x1()));
    };
    EXPECT_EQ(crop(p.STATS_0_ROI()).size(), cv::Size(192, 32));
    EXPECT_EQ(crop(p.DEPRECATE_BUTTON_ROI()).size(), cv::Size(33, 32));
    EXPECT_EQ(crop(p.LOCK_BUTTON_ROI()).size(), cv::Size(32, 32));
    EXPECT_EQ(p.MASK_ESSENCE_REGION_UID().y1(), frame.rows);

    const auto inside = [](const Point& pt, const Region& r) {
        return pt.x >= r.x0() && pt.x < r.x1() && pt.y >= r.y0() && pt.y < r.y1();
    };
    EXPECT_TRUE(inside(p.DEPRECATE_BUTTON_POS(), p.DEPRECATE_BUTTON_ROI()));
    EXPECT_TRUE(inside(p.LOCK_BUTTON_POS(), p.LOCK_BUTTON_ROI()));
}

TEST(EvenSpacingTest, EndsExactlyAtTheEndPoint) {
    EXPECT_EQ(even_spacing(128, 1374, 9)[1], 283.75);
    EXPECT_EQ(even_spacing(128, 1374, 9).back(), 1374.0);
    EXPECT_EQ(even_spacing(5, 9, 1), (std::vector<double>{5.0}));
    EXPECT_TRUE(even_spacing(5, 9, 0).empty());
}

} // namespace
} // namespace gemsight::layout
