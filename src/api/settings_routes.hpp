// The settings endpoints: read the settings in force, replace them with a validated record.
#pragma once

#include "server/router.hpp"
#include "settings/user_setting_manager.hpp"

#include <functional>
#include <memory>

namespace gemsight::api {

struct SettingsRouteDeps {
    // The manager of config.json (the wiring's get_user_setting_manager_dep).
    std::function<std::shared_ptr<settings::UserSettingManager>()> user_setting_manager;
};

// GET "" and POST "" relative to where the group is included ("/api/config"). POST answers 400 for
// a version other than the current one and 422 listing every invalid field; either way nothing is
// changed or written.
[[nodiscard]] server::Router make_settings_routes(SettingsRouteDeps deps);

} // namespace gemsight::api
