// The layout for any logical client size: right panel anchored to the right edge, card grid sized
// to the free space, left-hand elements fixed.
#pragma once

#include "layout/resolution_1080p.hpp"
#include "layout/resolution_profile.hpp"

namespace gemsight::layout {

class DynamicResolutionProfile final : public ResolutionProfile {
public:
    // Computes the grid once and logs it. Any size is accepted; sizes that scaling never produces
    // (say a width below 1920 at height 1080) give layouts without meaning.
    explicit DynamicResolutionProfile(int logical_width, int logical_height = 1080);

    [[nodiscard]] int columns() const { return columns_; }
    [[nodiscard]] int rows() const { return rows_; }

    [[nodiscard]] core::Size RESOLUTION() const override { return {width_, height_}; }
    [[nodiscard]] std::vector<int> essence_icon_x_list() const override { return icon_x_list_; }
    [[nodiscard]] std::vector<int> essence_icon_y_list() const override { return icon_y_list_; }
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

private:
    static constexpr int BASE_WIDTH = 1920;
    static constexpr int CARD_SIZE = 145;
    static constexpr double SPACING_W = 155.4;
    static constexpr double SPACING_H = 155.1;
    static constexpr int FIRST_Y = 130;
    static constexpr int CONTAINER_LEFT = 38;
    static constexpr int BOTTOM_MARGIN = 120;

    [[nodiscard]] core::Point anchor_right(core::Point base) const;
    [[nodiscard]] core::Region anchor_right(core::Region base) const;
    // The base point's y scaled with the height; x stays where it is at 1080p.
    [[nodiscard]] core::Point scale_y(core::Point base) const;

    Resolution1080p base_;
    int width_;
    int height_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> icon_x_list_;
    std::vector<int> icon_y_list_;
};

} // namespace gemsight::layout
