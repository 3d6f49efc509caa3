// One look at the game window through the window utilities.
#include "preflight/game_window_probe.hpp"

#include "preflight/window_dpi.hpp"
#include "window/window_utils.hpp"

#include <exception>
#include <utility>

namespace gemsight::preflight {

DesktopGameWindowProbe::DesktopGameWindowProbe(std::shared_ptr<window::WindowManager> game_window_manager,
                                               DpiReader read_dpi)
    : game_window_manager_(std::move(game_window_manager)),
      read_dpi_(read_dpi ? std::move(read_dpi) : DpiReader(read_window_dpi)) {}

WindowObservation DesktopGameWindowProbe::observe() {
    WindowObservation observation;
    platform::Desktop& desktop = game_window_manager_->desktop();
    const auto& titles = game_window_manager_->supported_titles();
    observation.facts.title = titles.empty() ? std::string() : titles.front();
    const auto window = window::get_support_window(desktop, titles);
    if (!window) {
        return observation;
    }
    observation.facts.title = window->title;
    platform::WindowHandle handle = 0;
    try {
        handle = window::detail::get_window_hwnd(desktop, *window);
    } catch (const std::exception&) {
        return observation; // gone between the enumeration and the lookup
    }
    observation.facts.found = true;
    observation.facts.minimised = desktop.is_minimized(handle);
    observation.facts.foreground = desktop.is_foreground(handle);
    if (observation.facts.minimised) {
        return observation;
    }
    observation.dpi = read_dpi_(handle);
    try {
        observation.client_size = window::get_client_size(desktop, *window);
        observation.capture = window::screenshot_window(desktop, *window);
    } catch (const std::exception& error) {
        observation.capture = std::string(error.what());
    }
    return observation;
}

} // namespace gemsight::preflight
