// The reference layout measured on a 1920 x 1080 client area; the dynamic layout derives from it.
#pragma once

#include "layout/resolution_profile.hpp"

namespace gemsight::layout {

class Resolution1080p final : public ResolutionProfile {
public:
    [[nodiscard]] core::Size RESOLUTION() const override;
    // Nine columns from 128 to 1374, evenly spaced and truncated toward zero.
    [[nodiscard]] std::vector<int> essence_icon_x_list() const override;
    // Five rows from 196 to 819, evenly spaced and truncated toward zero.
    [[nodiscard]] std::vector<int> essence_icon_y_list() const override;
    [[nodiscard]] core::Region ESSENCE_UI_ROI() const override;
    [[nodiscard]] core::Region AREA() const override;
    [[nodiscard]] core::Point DEPRECATE_BUTTON_POS() const override;
    [[nodiscard]] core::Point LOCK_BUTTON_POS() const override;
    [[nodiscard]] core::Region DEPRECATE_BUTTON_ROI() const override;
    [[nodiscard]] core::Region LOCK_BUTTON_ROI() const override;
    [[nodiscard]] core::Region STATS_0_ROI() const override;
    [[nodiscard]] core::Region STATS_1_ROI() const override;
    [[nodiscard]] core::Region STATS_2_ROI() const override;
    [[nodiscard]] core::Region RARITY_ROI() const override;
    [[nodiscard]] core::Region MASK_ESSENCE_REGION_UID() const override;
    [[nodiscard]] core::Region MASK_ESSENCE_REGION_CURRENCY() const override;
    [[nodiscard]] PointGrid STATS_LEVEL_ICON_POINTS() const override;
    [[nodiscard]] core::Region LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI() const override;
    [[nodiscard]] core::Region DELIVERY_JOB_REWARD_ROI() const override;
    [[nodiscard]] core::Point DELIVERY_JOB_REFRESH_BUTTON_POINT() const override;
    [[nodiscard]] core::Point DRAG_START_POS() const override;
    [[nodiscard]] core::Point DRAG_END_POS() const override;
    [[nodiscard]] core::Point SCROLLBAR_CHECK_POS() const override;
};

// n values from start to end inclusive, spaced evenly in double precision; the last is exactly `end`.
[[nodiscard]] std::vector<double> even_spacing(double start, double end, int count);

} // namespace gemsight::layout
