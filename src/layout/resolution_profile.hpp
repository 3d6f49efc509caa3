// Every screen position the automation knows about, for one logical client size.
#pragma once

#include "core/point.hpp"

#include <string_view>
#include <variant>
#include <vector>

namespace gemsight::layout {

using PointGrid = std::vector<std::vector<core::Point>>;

// Read-only layout of the game's screens in logical pixels. Every accessor is a pure query that
// returns the caller's own copy, so profiles can be shared freely between threads.
class ResolutionProfile {
public:
    virtual ~ResolutionProfile() = default;

    [[nodiscard]] virtual core::Size RESOLUTION() const = 0;
    [[nodiscard]] virtual std::vector<int> essence_icon_x_list() const = 0;
    [[nodiscard]] virtual std::vector<int> essence_icon_y_list() const = 0;
    [[nodiscard]] virtual core::Region ESSENCE_UI_ROI() const = 0;
    [[nodiscard]] virtual core::Region AREA() const = 0;
    [[nodiscard]] virtual core::Point DEPRECATE_BUTTON_POS() const = 0;
    [[nodiscard]] virtual core::Point LOCK_BUTTON_POS() const = 0;
    [[nodiscard]] virtual core::Region DEPRECATE_BUTTON_ROI() const = 0;
    [[nodiscard]] virtual core::Region LOCK_BUTTON_ROI() const = 0;
    [[nodiscard]] virtual core::Region STATS_0_ROI() const = 0;
    [[nodiscard]] virtual core::Region STATS_1_ROI() const = 0;
    [[nodiscard]] virtual core::Region STATS_2_ROI() const = 0;
    [[nodiscard]] virtual core::Region RARITY_ROI() const = 0;
    [[nodiscard]] virtual core::Region MASK_ESSENCE_REGION_UID() const = 0;
    [[nodiscard]] virtual core::Region MASK_ESSENCE_REGION_CURRENCY() const = 0;
    // Outer index: stat 0..2; inner index: level icon 0..5 from left to right.
    [[nodiscard]] virtual PointGrid STATS_LEVEL_ICON_POINTS() const = 0;
    [[nodiscard]] virtual core::Region LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI() const = 0;
    [[nodiscard]] virtual core::Region DELIVERY_JOB_REWARD_ROI() const = 0;
    [[nodiscard]] virtual core::Point DELIVERY_JOB_REFRESH_BUTTON_POINT() const = 0;
    [[nodiscard]] virtual core::Point DRAG_START_POS() const = 0;
    [[nodiscard]] virtual core::Point DRAG_END_POS() const = 0;
    [[nodiscard]] virtual core::Point SCROLLBAR_CHECK_POS() const = 0;
};

// One member's value, whatever its shape; lets tools and debug text walk a profile generically.
using ProfileValue = std::variant<core::Size, std::vector<int>, core::Point, core::Region, PointGrid>;

struct ProfileMember {
    std::string_view name; // the accessor's name, e.g. "LOCK_BUTTON_POS"
    ProfileValue value;
};

// All members in declaration order (RESOLUTION first, SCROLLBAR_CHECK_POS last).
[[nodiscard]] std::vector<ProfileMember> describe(const ResolutionProfile& profile);

} // namespace gemsight::layout
