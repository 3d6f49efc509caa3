#include "layout/dynamic_resolution_profile.hpp"

#include "layout/resolution_1080p.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace gemsight::layout {
namespace {

using core::Point;
using core::Region;

const std::vector<int> kColumns1920 = {124, 279, 435, 590, 746, 901, 1056, 1212, 1367};
const std::vector<int> kRows1080 = {202, 357, 512, 667, 822};

struct GridCase {
    int width;
    int height;
    int columns;
    int rows;
    std::vector<int> x_list;
    std::vector<int> y_list;
    int shift;
};

class DynamicGridTest : public testing::TestWithParam<GridCase> {};

TEST_P(DynamicGridTest, GridMatchesWorkedValues) {
    const auto& c = GetParam();
    const DynamicResolutionProfile profile(c.width, c.height);
    EXPECT_EQ(profile.RESOLUTION(), (core::Size{c.width, c.height}));
    EXPECT_EQ(profile.columns(), c.columns);
    EXPECT_EQ(profile.rows(), c.rows);
    EXPECT_EQ(profile.essence_icon_x_list(), c.x_list);
    EXPECT_EQ(profile.essence_icon_y_list(), c.y_list);
}

// Every member except the grid is the 1080p value: right-anchored (x shifted by W - 1920), left
// where it is, or (drag and scrollbar points) with its y scaled to the height.
TEST_P(DynamicGridTest, OtherMembersFollowTheReferenceLayout) {
    const auto& c = GetParam();
    const DynamicResolutionProfile profile(c.width, c.height);
    const std::set<std::string_view> fixed = {"ESSENCE_UI_ROI", "MASK_ESSENCE_REGION_UID",
                                              "LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI"};
    const std::set<std::string_view> height_scaled = {"DRAG_START_POS", "DRAG_END_POS",
                                                      "SCROLLBAR_CHECK_POS"};
    const std::set<std::string_view> own = {"RESOLUTION", "essence_icon_x_list", "essence_icon_y_list"};
    const auto shifted = [&c](Point p) { return Point{p.x + c.shift, p.y}; };

    const auto actual = describe(profile);
    const auto base = describe(Resolution1080p());
    ASSERT_EQ(actual.size(), 22U);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const auto name = actual[i].name;
        ASSERT_EQ(name, base[i].name);
        if (own.contains(name) || (height_scaled.contains(name) && c.height != 1080)) {
            continue;
        }
        if (fixed.contains(name) || height_scaled.contains(name)) {
            EXPECT_EQ(actual[i].value, base[i].value) << name;
        } else if (const auto* point = std::get_if<Point>(&base[i].value)) {
            EXPECT_EQ(std::get<Point>(actual[i].value), shifted(*point)) << name;
        } else if (const auto* region = std::get_if<Region>(&base[i].value)) {
            EXPECT_EQ(std::get<Region>(actual[i].value), (Region{shifted(region->p0), shifted(region->p1)}))
                << name;
        } else {
            PointGrid expected = std::get<PointGrid>(base[i].value);
            for (auto& row : expected) {
                for (auto& p : row) {
                    p = shifted(p);
                }
            }
            EXPECT_EQ(std::get<PointGrid>(actual[i].value), expected) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedSizes, DynamicGridTest,
    testing::Values(GridCase{1920, 1080, 9, 5, kColumns1920, kRows1080, 0},
                    GridCase{
                        1921, 1080, 9, 5, {125, 280, 436, 591, 747, 902, 1057, 1213, 1368}, kRows1080, 1},
                    GridCase{2560,
                             1080,
                             13,
                             5,
                             {133, 288, 444, 599, 755, 910, 1065, 1221, 1376, 1532, 1687, 1842, 1998},
                             kRows1080,
                             640},
                    GridCase{2580,
                             1080,
                             13,
                             5,
                             {143, 298, 454, 609, 765, 920, 1075, 1231, 1386, 1542, 1697, 1852, 2008},
                             kRows1080,
                             660},
                    GridCase{3840,
                             1080,
                             21,
                             5,
                             {152,  307,  463,  618,  774,  929,  1084, 1240, 1395, 1551, 1706,
                              1861, 2017, 2172, 2328, 2483, 2638, 2794, 2949, 3105, 3260},
                             kRows1080,
                             1920},
                    GridCase{1920, 1200, 9, 6, kColumns1920, {202, 357, 512, 667, 822, 978}, 0},
                    GridCase{1920, 1440, 9, 7, kColumns1920, {202, 357, 512, 667, 822, 978, 1133}, 0}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(DynamicResolutionProfileTest, AnchoredValuesAt2560x1080) {
    const DynamicResolutionProfile p(2560, 1080);
    EXPECT_EQ(p.AREA(), (Region{{2105, 79}, {2523, 532}}));
    EXPECT_EQ(p.DEPRECATE_BUTTON_POS(), (Point{2447, 284}));
    EXPECT_EQ(p.LOCK_BUTTON_POS(), (Point{2479, 286}));
    EXPECT_EQ(p.DEPRECATE_BUTTON_ROI(), (Region{{2430, 270}, {2463, 302}}));
    EXPECT_EQ(p.LOCK_BUTTON_ROI(), (Region{{2465, 270}, {2497, 302}}));
    EXPECT_EQ(p.STATS_0_ROI(), (Region{{2148, 358}, {2340, 390}}));
    EXPECT_EQ(p.RARITY_ROI(), (Region{{2108, 78}, {2112, 82}}));
    EXPECT_EQ(p.MASK_ESSENCE_REGION_CURRENCY(), (Region{{1980, 20}, {2450, 70}}));
    EXPECT_EQ(p.STATS_LEVEL_ICON_POINTS()[0][0], (Point{2143, 395}));
    EXPECT_EQ(p.DELIVERY_JOB_REWARD_ROI(), (Region{{1891, 252}, {2053, 989}}));
    EXPECT_EQ(p.DELIVERY_JOB_REFRESH_BUTTON_POINT(), (Point{2385, 1003}));
    EXPECT_EQ(p.DRAG_START_POS(), (Point{750, 870}));
    EXPECT_EQ(p.SCROLLBAR_CHECK_POS(), (Point{1453, 950}));
}

TEST(DynamicResolutionProfileTest, DragAndScrollbarPointsScaleWithHeight) {
    struct Case {
        int height;
        Point drag_start;
        Point drag_end;
        Point scrollbar;
    };
    const Case cases[] = {
        {1080, {750, 870}, {750, 50}, {1453, 950}},
        {1200, {750, 967}, {750, 56}, {1453, 1056}},
        {1440, {750, 1160}, {750, 67}, {1453, 1267}},
    };
    for (const auto& c : cases) {
        const DynamicResolutionProfile p(1920, c.height);
        EXPECT_EQ(p.DRAG_START_POS(), c.drag_start) << c.height;
        EXPECT_EQ(p.DRAG_END_POS(), c.drag_end) << c.height;
        EXPECT_EQ(p.SCROLLBAR_CHECK_POS(), c.scrollbar) << c.height;
    }
}

TEST(DynamicResolutionProfileTest, GridCountsChangeAtTheirBoundaries) {
    struct Case {
        int width;
        int height;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {2046, 1080, 9, 5}, {2047, 1080, 10, 5}, {2202, 1080, 10, 5}, {2203, 1080, 11, 5}, {1920, 1170, 9, 5},
        {1920, 1171, 9, 6}, {1920, 1325, 9, 6},  {1920, 1326, 9, 7},  {1920, 1480, 9, 7},  {1920, 1481, 9, 8},
        {649, 1080, 1, 5},  {648, 1080, 0, 5},   {100, 1080, -3, 5},  {1920, 100, 9, 1},
    };
    for (const auto& c : cases) {
        const DynamicResolutionProfile p(c.width, c.height);
        EXPECT_EQ(p.columns(), c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(p.rows(), c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(p.essence_icon_x_list().size(), static_cast<std::size_t>(std::max(0, c.columns)));
        EXPECT_EQ(p.essence_icon_y_list().size(), static_cast<std::size_t>(c.rows));
    }
}

TEST(DynamicResolutionProfileTest, RowPointsTakeTiesToEven) {
    const DynamicResolutionProfile p(1920, 2880);
    const auto rows = p.essence_icon_y_list();
    ASSERT_EQ(rows.size(), 17U);
    EXPECT_EQ(rows[15], 2528); // 2528.5
    EXPECT_EQ(rows[5], 978);   // 977.5
}

TEST(DynamicResolutionProfileTest, HeightDefaultsTo1080AndReadsAreStable) {
    const DynamicResolutionProfile p(1920);
    EXPECT_EQ(p.RESOLUTION(), (core::Size{1920, 1080}));
    const auto first = describe(p);
    const auto second = describe(p);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].value, second[i].value) << first[i].name;
    }
}

} // namespace
} // namespace gemsight::layout
