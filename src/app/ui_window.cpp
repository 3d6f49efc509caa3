// Chooses between the web view window and the headless stand-in.
#include "app/ui_window.hpp"

#include "logging/logger.hpp"

namespace gemsight::app {

std::unique_ptr<UiWindow> make_ui_window(const UiWindowOptions& options) {
    if (auto window = make_native_ui_window(options)) {
        return window;
    }
    logging::logger().debug("No UI window available on this desktop; running headless");
    return make_headless_ui_window();
}

} // namespace gemsight::app
