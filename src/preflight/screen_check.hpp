// Whether the game shows the screen the next task works on: the essence inventory or the
// delivery-job list, read from the same title region and templates the engines check.
#pragma once

#include "core/interfaces.hpp"
#include "core/labels.hpp"
#include "layout/resolution_profile.hpp"
#include "preflight/check_result.hpp"
#include "preflight/preflight_screen.hpp"
#include "preflight/quiet_template_matcher.hpp"

namespace gemsight::preflight {

struct ScreenMatchers {
    std::shared_ptr<const QuietTemplateMatcher<core::UISceneLabel>> essence_scene;
    std::shared_ptr<const QuietTemplateMatcher<core::DeliverySceneLabel>> delivery_scene;
};

// `logical` is a capture in the profile's logical pixels. The wrong screen: fail.
[[nodiscard]] CheckResult check_screen(core::ImageSource& logical, const layout::ResolutionProfile& profile,
                                       PreflightScreen screen, const ScreenMatchers& matchers);

} // namespace gemsight::preflight
