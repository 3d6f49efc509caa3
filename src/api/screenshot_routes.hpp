// The screenshot endpoints: GET /screenshot (a data URI preview of the game window, or null), POST
// /take_and_save_screenshot (a masked picture saved under the screenshots directory), GET
// /screenshots/{file_name} (one saved picture, by a name the saving endpoint makes; any other name
// answers 400) and POST /open_screenshots_folder, relative to where the group is included ("/api").
#pragma once

#include "layout/resolution_profile.hpp"
#include "server/router.hpp"
#include "services/screenshot_service.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace gemsight::api {

// What the endpoints take from the process's providers. A guard returns normally to let the request
// through and throws to refuse it (core::WindowNotFoundError / WindowNotActiveError answer 404).
struct ScreenshotRouteDeps {
    using Guard = std::function<void(const server::Request&)>;
    std::function<std::shared_ptr<services::ScreenshotService>()> screenshot_service;
    std::function<std::filesystem::path()> screenshots_dir;
    // The layout of the game window's current logical size.
    std::function<std::shared_ptr<const layout::ResolutionProfile>()> resolution_profile;
    Guard require_game_window_exists;
    Guard require_game_or_webview_is_active;
    // Shows a directory in the system's file manager without waiting; throws on failure.
    std::function<void(const std::filesystem::path&)> open_folder;
};

// Both handlers capture, encode and write files, and the saving one pauses while the window comes to
// the front, so they run on the worker pool and never hold up the I/O thread.
[[nodiscard]] server::Router make_screenshot_routes(ScreenshotRouteDeps deps);

} // namespace gemsight::api
