// Construction of the actions adapter and its default sleeper.
#include "window/window_actions_adapter.hpp"

#include "logging/logger.hpp"

#include <stdexcept>

namespace gemsight::window {

namespace {

platform::Desktop& desktop_of(const std::shared_ptr<WindowManager>& window_manager) {
    if (!window_manager) {
        throw std::invalid_argument("WindowActionsAdapter needs a window manager");
    }
    return window_manager->desktop();
}

} // namespace

WindowActionsAdapter::WindowActionsAdapter(std::shared_ptr<WindowManager> window_manager, Sleeper sleeper)
    : manager_(std::move(window_manager)), sleeper_(std::move(sleeper)), guard_(desktop_of(manager_)) {
    if (!sleeper_) {
        platform::Clock* clock = &manager_->desktop().clock();
        sleeper_ = [clock](double seconds) { clock->sleep_seconds(seconds); };
    }
    // The task's reads and layout are fixed from the window as it is now; a window not there yet is
    // recorded at the first click instead.
    try {
        guard_.expect_client_rect(manager_->get_client_rect_on_screen());
    } catch (const std::exception& error) {
        logging::logger().debug("[WindowActionsAdapter] No client rectangle to record yet: {}", error.what());
    }
}

} // namespace gemsight::window
