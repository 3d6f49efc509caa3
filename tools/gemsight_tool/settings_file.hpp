// Reads a settings file the way the program validates config.json, without ever writing it.
#pragma once

#include "gemsight_tool/sim_run_support.hpp"
#include "settings/user_setting_manager.hpp"
#include "wiring/request_providers.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace gemsight::tool {

// Raises with every problem listed when the file is missing, not JSON or not valid settings.
[[nodiscard]] inline settings::UserSetting read_settings_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read settings file " + path.string());
    }
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) {
        throw std::runtime_error("settings file " + path.string() + " is not valid JSON");
    }
    TemporarySettingsFile scratch;
    settings::UserSettingManager manager(scratch.path());
    manager.update_from_dict(json);
    return manager.get_user_setting();
}

// The settings the program would use: the file named, else the root's config.json when there is
// one, else the defaults. The file is only read.
[[nodiscard]] inline settings::UserSetting
settings_in_use(const std::optional<std::filesystem::path>& named_file) {
    if (named_file) {
        return read_settings_file(*named_file);
    }
    const std::filesystem::path root_config = wiring::get_config_path_dep();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(root_config, ignored)) {
        return read_settings_file(root_config);
    }
    return {};
}

// "--page-flip on|off" over the settings' own auto_page_flip.
inline void apply_page_flip_option(const std::string& flip, settings::UserSetting& setting) {
    if (flip != "on" && flip != "off") {
        throw std::invalid_argument("invalid --page-flip '" + flip + "': expected on or off");
    }
    setting.auto_page_flip = flip == "on";
}

// "on" or "off" for a switch option such as --fast-scan.
[[nodiscard]] inline bool parse_switch(const std::string& option, const std::string& value) {
    if (value != "on" && value != "off") {
        throw std::invalid_argument("invalid " + option + " '" + value + "': expected on or off");
    }
    return value == "on";
}

} // namespace gemsight::tool
