// The process-wide screenshot service, over the game window manager the engines share.
#pragma once

#include "services/screenshot_service.hpp"

#include <memory>

namespace gemsight::wiring {

// Built on the first call; the same object afterwards, from any thread.
[[nodiscard]] std::shared_ptr<services::ScreenshotService> get_screenshot_service();

} // namespace gemsight::wiring
