// Per-path settings managers: two spellings of one file lead to one manager.
#include "settings/user_setting_provider.hpp"

#include "config/paths.hpp"
#include "logging/logger.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace gemsight::settings {

namespace fs = std::filesystem;

UserSettingManager& get_user_setting_manager_at(const fs::path& path) {
    static std::mutex mutex;
    static std::map<fs::path, std::unique_ptr<UserSettingManager>> managers;

    // weakly_canonical follows links for the part of the path that exists; the file itself need not.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path));
    const std::lock_guard guard(mutex);
    auto& slot = managers[absolute];
    if (!slot) {
        slot = std::make_unique<UserSettingManager>(absolute);
    }
    return *slot;
}

UserSettingManager& default_user_setting_manager() {
    return get_user_setting_manager_at(config::get_config_path());
}

void init_load_user_setting() {
    try {
        default_user_setting_manager().load_user_setting();
    } catch (...) {
        logging::logger().exception("Failed to load user setting; using defaults without writing the file");
    }
}

} // namespace gemsight::settings
