// Constants of the 1920 x 1080 reference layout.
#include "layout/resolution_1080p.hpp"

#include "layout/rounding.hpp"

namespace gemsight::layout {

using core::Point;
using core::Region;

namespace {

constexpr Region region(int x0, int y0, int x1, int y1) {
    return Region{Point{x0, y0}, Point{x1, y1}};
}

std::vector<int> truncated_spacing(double start, double end, int count) {
    std::vector<int> values;
    for (const double v : even_spacing(start, end, count)) {
        values.push_back(truncate_toward_zero(v));
    }
    return values;
}

} // namespace

std::vector<double> even_spacing(double start, double end, int count) {
    std::vector<double> values;
    if (count <= 0) {
        return values;
    }
    if (count == 1) {
        return {start};
    }
    const double step = (end - start) / static_cast<double>(count - 1);
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count - 1; ++i) {
        values.push_back(static_cast<double>(i) * step + start);
    }
    values.push_back(end);
    return values;
}

core::Size Resolution1080p::RESOLUTION() const {
    return {1920, 1080};
}
std::vector<int> Resolution1080p::essence_icon_x_list() const {
    return truncated_spacing(128, 1374, 9);
}
std::vector<int> Resolution1080p::essence_icon_y_list() const {
    return truncated_spacing(196, 819, 5);
}
Region Resolution1080p::ESSENCE_UI_ROI() const {
    return region(38, 66, 143, 106);
}
Region Resolution1080p::AREA() const {
    return region(1465, 79, 1883, 532);
}
Point Resolution1080p::DEPRECATE_BUTTON_POS() const {
    return {1807, 284};
}
Point Resolution1080p::LOCK_BUTTON_POS() const {
    return {1839, 286};
}
Region Resolution1080p::DEPRECATE_BUTTON_ROI() const {
    return region(1790, 270, 1823, 302);
}
Region Resolution1080p::LOCK_BUTTON_ROI() const {
    return region(1825, 270, 1857, 302);
}
Region Resolution1080p::STATS_0_ROI() const {
    return region(1508, 358, 1700, 390);
}
Region Resolution1080p::STATS_1_ROI() const {
    return region(1508, 416, 1700, 448);
}
Region Resolution1080p::STATS_2_ROI() const {
    return region(1508, 468, 1700, 500);
}
Region Resolution1080p::RARITY_ROI() const {
    return region(1468, 78, 1472, 82);
}
Region Resolution1080p::MASK_ESSENCE_REGION_UID() const {
    return region(0, 1040, 270, 1080);
}
Region Resolution1080p::MASK_ESSENCE_REGION_CURRENCY() const {
    return region(1340, 20, 1810, 70);
}

PointGrid Resolution1080p::STATS_LEVEL_ICON_POINTS() const {
    const std::vector<double> xs = even_spacing(1503, 1588, 6);
    PointGrid rows;
    for (const double y : even_spacing(395, 507, 3)) {
        std::vector<Point> row;
        for (const double x : xs) {
            row.push_back({round_half_even(x), round_half_even(y)});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Region Resolution1080p::LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI() const {
    return region(340, 68, 702, 208);
}
Region Resolution1080p::DELIVERY_JOB_REWARD_ROI() const {
    return region(1251, 252, 1413, 989);
}
Point Resolution1080p::DELIVERY_JOB_REFRESH_BUTTON_POINT() const {
    return {1745, 1003};
}
Point Resolution1080p::DRAG_START_POS() const {
    return {750, 870};
}
Point Resolution1080p::DRAG_END_POS() const {
    return {750, 50};
}
Point Resolution1080p::SCROLLBAR_CHECK_POS() const {
    return {1453, 950};
}

} // namespace gemsight::layout
