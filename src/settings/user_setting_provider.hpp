// The per-file settings managers of the process, and the start-up load of config.json.
#pragma once

#include "settings/user_setting_manager.hpp"

#include <filesystem>

namespace gemsight::settings {

// One manager per absolute path (links followed), made on first request; safe from any thread.
[[nodiscard]] UserSettingManager& get_user_setting_manager_at(const std::filesystem::path& path);

// The manager of config.json in the root directory.
[[nodiscard]] UserSettingManager& default_user_setting_manager();

// Start-up step: loads or creates config.json. When a stale file cannot be moved aside, the error is
// logged and the defaults stay in memory without touching the file, so nothing is lost.
void init_load_user_setting();

} // namespace gemsight::settings
