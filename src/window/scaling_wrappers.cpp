// The scaling adapter pair.
#include "window/scaling_wrappers.hpp"

namespace gemsight::window {

ScalingWrappers create_scaling_wrappers(std::shared_ptr<core::ImageSource> source,
                                        std::shared_ptr<core::WindowActions> actions) {
    auto image_source = std::make_shared<ScalingImageSource>(std::move(source));
    auto window_actions =
        std::make_shared<ScalingWindowActions>(std::move(actions), image_source->scale_factor());
    return {std::move(image_source), std::move(window_actions)};
}

} // namespace gemsight::window
