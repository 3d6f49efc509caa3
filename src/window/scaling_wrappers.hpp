// Builds the logical image source and window actions for one engine from one size measurement.
#pragma once

#include "window/scaling_image_source.hpp"
#include "window/scaling_window_actions.hpp"

#include <memory>

namespace gemsight::window {

struct ScalingWrappers {
    std::shared_ptr<ScalingImageSource> image_source;
    std::shared_ptr<ScalingWindowActions> window_actions;
};

// Measures the source once and gives both adapters that one scale factor. Usually `source` and
// `actions` are the same window adapter.
[[nodiscard]] ScalingWrappers create_scaling_wrappers(std::shared_ptr<core::ImageSource> source,
                                                      std::shared_ptr<core::WindowActions> actions);

} // namespace gemsight::window
