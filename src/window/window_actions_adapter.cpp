// Construction of the actions adapter and its default sleeper.
#include "window/window_actions_adapter.hpp"

#include <stdexcept>

namespace gemsight::window {

WindowActionsAdapter::WindowActionsAdapter(std::shared_ptr<WindowManager> window_manager, Sleeper sleeper)
    : manager_(std::move(window_manager)), sleeper_(std::move(sleeper)) {
    if (!manager_) {
        throw std::invalid_argument("WindowActionsAdapter needs a window manager");
    }
    if (!sleeper_) {
        platform::Clock* clock = &manager_->desktop().clock();
        sleeper_ = [clock](double seconds) { clock->sleep_seconds(seconds); };
    }
}

} // namespace gemsight::window
