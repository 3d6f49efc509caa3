// Logical clicks and drags mapped to physical pixels.
#include "window/scaling_window_actions.hpp"

#include "layout/rounding.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gemsight::window {

ScalingWindowActions::ScalingWindowActions(std::shared_ptr<core::WindowActions> actions, double scale_factor)
    : actions_(std::move(actions)), scale_factor_(scale_factor) {
    if (!std::isfinite(scale_factor) || scale_factor <= 0.0) {
        throw std::invalid_argument("scale_factor must be a finite positive number");
    }
}

int ScalingWindowActions::to_physical(int logical) const {
    return layout::round_half_even(static_cast<double>(logical) / scale_factor_);
}

void ScalingWindowActions::click(int relative_x, int relative_y) {
    actions_->click(to_physical(relative_x), to_physical(relative_y));
}

core::DragResult ScalingWindowActions::progressive_drag(int start_x, int start_y, int end_x, int end_y,
                                                        int step, double max_drag,
                                                        const core::DragStepCallback& on_step) {
    // A small logical step or cap can round to 0 physical pixels when enlarging; the window layer
    // refuses a step of 0 and reads a cap of 0 as "no cap", so both stay at least one pixel.
    const int physical_step =
        step > 0 ? std::max(1, layout::round_half_even(static_cast<double>(step) / scale_factor_)) : 1;
    const int physical_limit =
        max_drag > 0.0 ? std::max(1, layout::round_half_even(max_drag / scale_factor_)) : 0;
    const core::DragResult physical =
        actions_->progressive_drag(to_physical(start_x), to_physical(start_y), to_physical(end_x),
                                   to_physical(end_y), physical_step, physical_limit, on_step);
    return {layout::round_half_even(physical.actual_drag_distance * scale_factor_), physical.stopped_early};
}

} // namespace gemsight::window
