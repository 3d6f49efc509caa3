// Loading with backup and defaults, atomic saving, and versioned full-replacement updates.
#include "settings/user_setting_manager.hpp"

#include "core/utf8_path.hpp"

#include "core/errors.hpp"
#include "logging/logger.hpp"
#include "settings/validation_error.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace gemsight::settings {

namespace fs = std::filesystem;

namespace {

fs::path absolute_or_same(const fs::path& path) {
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

template <typename Json> bool is_current_version(const Json& value) {
    return value.is_number() && !value.is_boolean() && value.template get<double>() == UserSetting::VERSION;
}

// The "version" of an update as a whole number, when it is one; anything else is left to validation.
template <typename Json> std::optional<int> whole_version(const Json& value) {
    if (value.is_number_integer()) {
        const auto number = value.template get<long long>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double real = value.template get<double>();
        if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 2.0e9) {
            return static_cast<int>(real);
        }
    }
    return std::nullopt;
}

} // namespace

UserSettingManager::UserSettingManager(fs::path settings_file, AtomicWriteHook write_hook)
    : settings_file_(std::move(settings_file)), write_hook_(std::move(write_hook)) {}

UserSetting UserSettingManager::get_user_setting() const {
    const std::lock_guard guard(mutex_);
    return settings_;
}

std::optional<UserSetting> UserSettingManager::read_settings_file(const fs::path& target) const {
    const auto& log = logging::logger();
    std::error_code error;
    if (!fs::is_regular_file(target, error)) {
        return std::nullopt;
    }
    try {
        std::ifstream in(target, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot open the file");
        }
        std::ostringstream content;
        content << in.rdbuf();
        if (in.bad()) {
            throw std::runtime_error("cannot read the file");
        }
        const auto document = nlohmann::json::parse(content.str());
        if (!document.is_object()) {
            return std::nullopt;
        }
        const auto version = document.find("version");
        if (version == document.end() || !is_current_version(*version)) {
            return std::nullopt;
        }
        return UserSetting::from_json(document);
    } catch (const std::exception& e) {
        log.error("Failed to load user setting from file {}: {}", core::utf8_text(target), e.what());
        return std::nullopt;
    }
}

void UserSettingManager::load_user_setting(const std::optional<fs::path>& path) {
    const auto& log = logging::logger();
    const std::lock_guard guard(mutex_);
    const fs::path target = path.value_or(settings_file_);
    log.info("正在尝试加载配置文件：{}", core::utf8_text(absolute_or_same(target)));

    if (auto loaded = read_settings_file(target)) {
        settings_ = std::move(*loaded);
        log.info("加载配置成功。");
        log.opt({.lazy = true}).debug("当前配置内容：{}", [this] { return settings_.describe(); });
        return;
    }

    std::error_code error;
    if (fs::is_regular_file(target, error)) {
        auto backup = target;
        backup.replace_extension(".backup.json");
        // Any failure here propagates: the stale file must not be overwritten unless it was moved.
        if (fs::exists(fs::symlink_status(backup))) {
            fs::remove(backup);
        }
        fs::rename(target, backup);
        log.warning("配置文件版本不匹配或无效，已备份旧配置到：{}",
                    core::utf8_text(absolute_or_same(backup)));
        log.info("创建并使用默认配置。");
    } else {
        log.info("未找到配置文件，使用默认配置。");
    }
    settings_ = UserSetting{};
    save_user_setting(target);
}

std::optional<std::string> UserSettingManager::save_user_setting(const std::optional<fs::path>& path) {
    const std::lock_guard guard(mutex_);
    const fs::path target = path.value_or(settings_file_);
    try {
        atomic_write_file(target, settings_.to_file_text(), write_hook_);
        return std::nullopt;
    } catch (const std::exception& e) {
        logging::logger().exception("Failed to save user setting to file: {}",
                                    core::utf8_text(absolute_or_same(target)));
        return core::utf8_text(absolute_or_same(target)) + ": " + e.what();
    } catch (...) {
        logging::logger().exception("Failed to save user setting to file: {}",
                                    core::utf8_text(absolute_or_same(target)));
        return core::utf8_text(absolute_or_same(target)) + ": unknown error";
    }
}

template <typename Json> std::optional<std::string> UserSettingManager::update_from_json(const Json& data) {
    const std::lock_guard guard(mutex_);
    if (data.is_object()) {
        const auto version = data.find("version");
        if (version != data.end()) {
            const auto number = whole_version(*version);
            if (number && *number != UserSetting::VERSION) {
                throw core::ConfigVersionMismatchError(UserSetting::VERSION, *number);
            }
        }
    }
    const auto validated = UserSetting::from_json(data);
    settings_.update_from_model(validated);
    return save_user_setting();
}

std::optional<std::string> UserSettingManager::update_from_dict(const nlohmann::json& data) {
    return update_from_json(data);
}
std::optional<std::string> UserSettingManager::update_from_dict(const nlohmann::ordered_json& data) {
    return update_from_json(data);
}

std::optional<std::string> UserSettingManager::update_from_user_setting(const UserSetting& other) {
    const std::lock_guard guard(mutex_);
    if (other.version != UserSetting::VERSION) {
        throw core::ConfigVersionMismatchError(UserSetting::VERSION, other.version);
    }
    settings_.update_from_model(other);
    return save_user_setting();
}

} // namespace gemsight::settings
