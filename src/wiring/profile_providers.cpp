// The profile store provider and the choice of the active template profile.
#include "wiring/profile_providers.hpp"

#include "config/paths.hpp"
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "wiring/process_environment.hpp"
#include "wiring/request_providers.hpp"

#include <mutex>
#include <optional>
#include <stdexcept>

namespace gemsight::wiring {

namespace tasks = recognition::tasks;

namespace {

std::mutex& explicit_dir_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::filesystem::path>& explicit_dir() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

} // namespace

std::shared_ptr<profiles::TemplateProfileStore> get_template_profile_store() {
    static const auto store = std::make_shared<profiles::TemplateProfileStore>(
        detail::process_environment().profiles_root.value_or(config::get_root_dir()));
    return store;
}

void use_template_profile_dir(const std::filesystem::path& dir) {
    if (!dir.empty()) {
        (void)tasks::template_override_for(dir); // refuses a folder that is not a profile
    }
    const std::lock_guard lock(explicit_dir_mutex());
    explicit_dir() = dir.empty() ? std::nullopt : std::optional(dir);
}

tasks::TemplateOverride get_template_override_dep() {
    {
        const std::lock_guard lock(explicit_dir_mutex());
        if (explicit_dir()) {
            return tasks::template_override_for(*explicit_dir());
        }
    }
    const auto name = get_user_setting_manager_dep()->get_user_setting().template_profile;
    if (!name) {
        return {};
    }
    try {
        return tasks::template_override_for(get_template_profile_store()->profile_dir(*name));
    } catch (const std::exception& error) {
        logging::logger().warning("模板配置 {} 不可用，使用内置模板：{}", *name, error.what());
        return {};
    }
}

ActiveTemplateProfile get_active_template_profile() {
    const tasks::TemplateOverride templates = get_template_override_dep();
    if (!templates.empty()) {
        return {templates.dir, {}};
    }
    const auto name = get_user_setting_manager_dep()->get_user_setting().template_profile;
    if (!name) {
        return {std::nullopt, "no template profile is active: recognition reads with the shipped templates"};
    }
    return {std::nullopt, "the settings name the template profile \"" + *name +
                              "\", which cannot be used (the log says why): recognition reads with the "
                              "shipped templates"};
}

} // namespace gemsight::wiring
