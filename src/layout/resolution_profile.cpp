// Generic enumeration of a profile's members.
#include "layout/resolution_profile.hpp"

namespace gemsight::layout {

std::vector<ProfileMember> describe(const ResolutionProfile& p) {
    return {
        {"RESOLUTION", p.RESOLUTION()},
        {"essence_icon_x_list", p.essence_icon_x_list()},
        {"essence_icon_y_list", p.essence_icon_y_list()},
        {"ESSENCE_UI_ROI", p.ESSENCE_UI_ROI()},
        {"AREA", p.AREA()},
        {"DEPRECATE_BUTTON_POS", p.DEPRECATE_BUTTON_POS()},
        {"LOCK_BUTTON_POS", p.LOCK_BUTTON_POS()},
        {"DEPRECATE_BUTTON_ROI", p.DEPRECATE_BUTTON_ROI()},
        {"LOCK_BUTTON_ROI", p.LOCK_BUTTON_ROI()},
        {"STATS_0_ROI", p.STATS_0_ROI()},
        {"STATS_1_ROI", p.STATS_1_ROI()},
        {"STATS_2_ROI", p.STATS_2_ROI()},
        {"RARITY_ROI", p.RARITY_ROI()},
        {"MASK_ESSENCE_REGION_UID", p.MASK_ESSENCE_REGION_UID()},
        {"MASK_ESSENCE_REGION_CURRENCY", p.MASK_ESSENCE_REGION_CURRENCY()},
        {"STATS_LEVEL_ICON_POINTS", p.STATS_LEVEL_ICON_POINTS()},
        {"LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI", p.LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI()},
        {"DELIVERY_JOB_REWARD_ROI", p.DELIVERY_JOB_REWARD_ROI()},
        {"DELIVERY_JOB_REFRESH_BUTTON_POINT", p.DELIVERY_JOB_REFRESH_BUTTON_POINT()},
        {"DRAG_START_POS", p.DRAG_START_POS()},
        {"DRAG_END_POS", p.DRAG_END_POS()},
        {"SCROLLBAR_CHECK_POS", p.SCROLLBAR_CHECK_POS()},
    };
}

} // namespace gemsight::layout
