// Whether the game window's client size is one the layouts and templates are made for.
#pragma once

#include "core/point.hpp"
#include "preflight/check_result.hpp"

namespace gemsight::preflight {

// The smallest client area the layouts support: half the 1920 x 1080 reference on the axis the
// scaling follows (a scale factor of 2). Smaller areas upscale the game's text too coarsely to match
// the templates.
inline constexpr core::Size MIN_CLIENT_SIZE{960, 540};
// Aspect ratios the game's layouts are made for, from 4:3 to 32:9; outside them the grid and the panel
// may sit where the game does not draw them.
inline constexpr double MIN_ASPECT_RATIO = 4.0 / 3.0;
inline constexpr double MAX_ASPECT_RATIO = 32.0 / 9.0;

// Below the smallest size (or no size at all): fail, naming the smallest. An aspect ratio outside
// 4:3 .. 32:9: warn.
[[nodiscard]] CheckResult check_client_size(core::Size client_size);

} // namespace gemsight::preflight
