// Grid computation and right-edge anchoring of the dynamic layout.
#include "layout/dynamic_resolution_profile.hpp"

#include "layout/rounding.hpp"
#include "logging/logger.hpp"

#include <algorithm>
#include <cmath>

namespace gemsight::layout {

using core::Point;
using core::Region;

DynamicResolutionProfile::DynamicResolutionProfile(int logical_width, int logical_height)
    : width_(logical_width), height_(logical_height) {
    // The right panel keeps its width and its distance from the right edge, as in the game.
    const int panel_right_margin = BASE_WIDTH - base_.AREA().x0();
    const int container_right = width_ - panel_right_margin;
    const double container_width = static_cast<double>(container_right) - CONTAINER_LEFT;
    columns_ = static_cast<int>(std::floor(container_width / SPACING_W));
    // Columns are centred: what is left over is split equally on both sides.
    const int first_x =
        round_half_even(CONTAINER_LEFT + (container_width - static_cast<double>(columns_) * SPACING_W) / 2.0);
    const int half_card = CARD_SIZE / 2;
    for (int i = 0; i < columns_; ++i) {
        icon_x_list_.push_back(round_half_even(static_cast<double>(first_x + half_card) + i * SPACING_W));
    }

    const int usable_bottom = height_ - BOTTOM_MARGIN;
    const double free_height = static_cast<double>(usable_bottom - FIRST_Y - CARD_SIZE);
    rows_ = std::max(1, truncate_toward_zero(free_height / SPACING_H) + 1);
    for (int i = 0; i < rows_; ++i) {
        icon_y_list_.push_back(round_half_even(static_cast<double>(FIRST_Y + half_card) + i * SPACING_H));
    }

    logging::logger().info("DynamicResolutionProfile: {}x{}, grid={}x{}", width_, height_, columns_, rows_);
}

Point DynamicResolutionProfile::anchor_right(Point base) const {
    return {width_ - (BASE_WIDTH - base.x), base.y};
}

Region DynamicResolutionProfile::anchor_right(Region base) const {
    return {anchor_right(base.p0), anchor_right(base.p1)};
}

Point DynamicResolutionProfile::scale_y(Point base) const {
    const double y = static_cast<double>(static_cast<long long>(base.y) * height_) / 1080.0;
    return {base.x, round_half_even(y)};
}

Region DynamicResolutionProfile::ESSENCE_UI_ROI() const {
    return base_.ESSENCE_UI_ROI();
}
Region DynamicResolutionProfile::AREA() const {
    return anchor_right(base_.AREA());
}
Point DynamicResolutionProfile::DEPRECATE_BUTTON_POS() const {
    return anchor_right(base_.DEPRECATE_BUTTON_POS());
}
Point DynamicResolutionProfile::LOCK_BUTTON_POS() const {
    return anchor_right(base_.LOCK_BUTTON_POS());
}
Region DynamicResolutionProfile::DEPRECATE_BUTTON_ROI() const {
    return anchor_right(base_.DEPRECATE_BUTTON_ROI());
}
Region DynamicResolutionProfile::LOCK_BUTTON_ROI() const {
    return anchor_right(base_.LOCK_BUTTON_ROI());
}
Region DynamicResolutionProfile::STATS_0_ROI() const {
    return anchor_right(base_.STATS_0_ROI());
}
Region DynamicResolutionProfile::STATS_1_ROI() const {
    return anchor_right(base_.STATS_1_ROI());
}
Region DynamicResolutionProfile::STATS_2_ROI() const {
    return anchor_right(base_.STATS_2_ROI());
}
Region DynamicResolutionProfile::RARITY_ROI() const {
    return anchor_right(base_.RARITY_ROI());
}
Region DynamicResolutionProfile::MASK_ESSENCE_REGION_UID() const {
    return base_.MASK_ESSENCE_REGION_UID();
}

Region DynamicResolutionProfile::MASK_ESSENCE_REGION_CURRENCY() const {
    return anchor_right(base_.MASK_ESSENCE_REGION_CURRENCY());
}

PointGrid DynamicResolutionProfile::STATS_LEVEL_ICON_POINTS() const {
    PointGrid rows = base_.STATS_LEVEL_ICON_POINTS();
    for (auto& row : rows) {
        for (auto& point : row) {
            point = anchor_right(point);
        }
    }
    return rows;
}

Region DynamicResolutionProfile::LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI() const {
    return base_.LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI();
}

Region DynamicResolutionProfile::DELIVERY_JOB_REWARD_ROI() const {
    return anchor_right(base_.DELIVERY_JOB_REWARD_ROI());
}

Point DynamicResolutionProfile::DELIVERY_JOB_REFRESH_BUTTON_POINT() const {
    return anchor_right(base_.DELIVERY_JOB_REFRESH_BUTTON_POINT());
}

Point DynamicResolutionProfile::DRAG_START_POS() const {
    return scale_y(base_.DRAG_START_POS());
}
Point DynamicResolutionProfile::DRAG_END_POS() const {
    return scale_y(base_.DRAG_END_POS());
}
Point DynamicResolutionProfile::SCROLLBAR_CHECK_POS() const {
    return scale_y(base_.SCROLLBAR_CHECK_POS());
}

} // namespace gemsight::layout
