// What the preflight service the tool's commands run is built on: over a window manager and fixed settings,
// with the program's own matchers and static data.
#pragma once

#include "preflight/preflight_service.hpp"
#include "settings/user_setting.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <memory>
#include <utility>

namespace gemsight::tool {

// What the service is built on: a probe over the window, the program's matchers and static data, and
// the settings given.
[[nodiscard]] inline preflight::PreflightService::Sources
tool_preflight_sources(std::shared_ptr<window::WindowManager> game_window, settings::UserSetting setting) {
    preflight::PreflightService::Sources sources;
    sources.probe = std::make_shared<preflight::DesktopGameWindowProbe>(std::move(game_window));
    sources.matchers = &wiring::get_preflight_matchers;
    sources.user_setting = [setting = std::move(setting)] { return setting; };
    sources.static_game_data = wiring::get_static_game_data();
    return sources;
}

} // namespace gemsight::tool
