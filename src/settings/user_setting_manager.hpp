// UserSettingManager: the one in-memory settings record of a settings file, its loading and saving.
#pragma once

#include "settings/atomic_file.hpp"
#include "settings/user_setting.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace gemsight::settings {

class UserSettingManager {
public:
    // Remembers the path; the settings start as defaults and no file is touched. The hook reaches
    // every save's file write (tests use it to interrupt one).
    explicit UserSettingManager(std::filesystem::path settings_file, AtomicWriteHook write_hook = {});

    UserSettingManager(const UserSettingManager&) = delete;
    UserSettingManager& operator=(const UserSettingManager&) = delete;

    [[nodiscard]] const std::filesystem::path& settings_file() const { return settings_file_; }

    // A deep, independent copy of the current settings.
    [[nodiscard]] UserSetting get_user_setting() const;
    // The live record; later updates and loads show through it. Hold lock() while reading it from
    // a thread other than the one that changes the settings.
    [[nodiscard]] UserSetting& get_user_setting_ref() { return settings_; }
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

    // Loads the target (default: the settings file). A stale or invalid file is moved to
    // "<name>.backup.json" and defaults are written in its place; a missing file gets the defaults.
    // Failing to move the stale file aside is not handled here and reaches the caller.
    void load_user_setting(const std::optional<std::filesystem::path>& path = std::nullopt);
    // Writes the current settings; a failure is logged, never raised, and the old file stays whole.
    // Returns what went wrong ("{absolute path}: {reason}"), or nothing when the file was written.
    std::optional<std::string>
    save_user_setting(const std::optional<std::filesystem::path>& path = std::nullopt);

    // Full replacement (missing keys take defaults), then save. Throws ConfigVersionMismatchError
    // for a "version" other than the current one and SettingsValidationError for invalid data;
    // either way nothing changes and nothing is written. Returns the save's failure, if any (the
    // new settings are then in memory only), so a caller can tell the user.
    std::optional<std::string> update_from_dict(const nlohmann::json& data);
    std::optional<std::string> update_from_dict(const nlohmann::ordered_json& data);
    std::optional<std::string> update_from_user_setting(const UserSetting& other);

private:
    template <typename Json> std::optional<std::string> update_from_json(const Json& data);
    [[nodiscard]] std::optional<UserSetting> read_settings_file(const std::filesystem::path& target) const;

    std::filesystem::path settings_file_;
    AtomicWriteHook write_hook_;
    mutable std::recursive_mutex mutex_;
    // One object for the manager's life: loads and updates assign into it, so references handed
    // out by get_user_setting_ref() never dangle.
    UserSetting settings_;
};

} // namespace gemsight::settings
