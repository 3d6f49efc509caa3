// The screenshot service, one per process.
#include "wiring/screenshot_providers.hpp"

#include "wiring/service_providers.hpp"

namespace gemsight::wiring {

std::shared_ptr<services::ScreenshotService> get_screenshot_service() {
    static const auto service = std::make_shared<services::ScreenshotService>(get_game_window_manager());
    return service;
}

} // namespace gemsight::wiring
