// The process-wide settings, read once at start from GEMSIGHT_* variables and a `.env` file.
#include "config/server_config.hpp"

#include "config/environment_block.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>

namespace gemsight::config {
namespace {

std::string to_upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

std::string variable_for(std::string_view setting) {
    return std::string(ENV_PREFIX) + to_upper(setting);
}

std::string parse_log_level(const std::string& value) {
    if (std::find(LOG_LEVEL_NAMES.begin(), LOG_LEVEL_NAMES.end(), value) == LOG_LEVEL_NAMES.end()) {
        throw ConfigValueError(variable_for("log_level"), value,
                               "log_level must be one of TRACE, DEBUG, INFO, SUCCESS, WARNING, ERROR, "
                               "CRITICAL (upper case)");
    }
    return value;
}

bool parse_bool(const std::string& setting, const std::string& value) {
    static const std::array<std::string_view, 6> truthy = {"1", "TRUE", "T", "YES", "Y", "ON"};
    static const std::array<std::string_view, 6> falsy = {"0", "FALSE", "F", "NO", "N", "OFF"};
    const std::string upper = to_upper(trim_spaces(value));
    if (std::find(truthy.begin(), truthy.end(), upper) != truthy.end()) {
        return true;
    }
    if (std::find(falsy.begin(), falsy.end(), upper) != falsy.end()) {
        return false;
    }
    throw ConfigValueError(variable_for(setting), value, setting + " must be a boolean (true/false, 1/0)");
}

int parse_port(const std::string& value) {
    const std::string_view text = trim_spaces(value);
    int port = -1;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    if (text.empty() || ec != std::errc() || ptr != end || port < 0 || port > 65535) {
        throw ConfigValueError(variable_for("api_port"), value,
                               "api_port must be a whole number from 0 to 65535");
    }
    return port;
}

std::string python_bool(bool value) {
    return value ? "True" : "False";
}

} // namespace

ConfigValueError::ConfigValueError(std::string variable, std::string value, const std::string& expectation)
    : std::invalid_argument(fmt::format("Invalid value for {}: '{}' ({})", variable, value, expectation)),
      variable_(std::move(variable)), value_(std::move(value)) {}

std::string ServerConfig::webview_url() const {
    return dev_mode ? dev_url : fmt::format("http://localhost:{}", api_port);
}

std::string ServerConfig::describe() const {
    return fmt::format("log_level='{}' dev_mode={} dist_dir='{}' dev_url='{}' api_host='{}' api_port={} "
                       "webview_url='{}'",
                       log_level, python_bool(dev_mode), dist_dir, dev_url, api_host, api_port,
                       webview_url());
}

ServerConfig server_config_from(const EnvEntries& dotenv_entries, const EnvEntries& environment) {
    // Later entries win, so the environment is laid over the file.
    std::map<std::string, std::string> raw;
    for (const auto* source : {&dotenv_entries, &environment}) {
        for (const auto& [name, value] : *source) {
            raw[to_upper(name)] = value;
        }
    }
    ServerConfig config;
    const auto take = [&](std::string_view setting, const std::function<void(const std::string&)>& apply) {
        if (const auto it = raw.find(variable_for(setting)); it != raw.end()) {
            apply(it->second);
        }
    };
    take("log_level", [&](const std::string& v) { config.log_level = parse_log_level(v); });
    take("dev_mode", [&](const std::string& v) { config.dev_mode = parse_bool("dev_mode", v); });
    take("dist_dir", [&](const std::string& v) { config.dist_dir = v; });
    take("dev_url", [&](const std::string& v) { config.dev_url = v; });
    take("api_host", [&](const std::string& v) { config.api_host = v; });
    take("api_port", [&](const std::string& v) { config.api_port = parse_port(v); });
    return config;
}

EnvEntries process_environment() {
    EnvEntries entries;
    for (const std::string& entry : environment_block()) {
        const std::string_view text(entry);
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        const std::string_view name = text.substr(0, eq);
        if (name.size() >= ENV_PREFIX.size() && to_upper(name.substr(0, ENV_PREFIX.size())) == ENV_PREFIX) {
            entries.emplace_back(std::string(name), std::string(text.substr(eq + 1)));
        }
    }
    // The upper-case spelling wins over other spellings of the same variable.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return (a.first != to_upper(a.first)) && (b.first == to_upper(b.first));
    });
    return entries;
}

ServerConfig get_fresh_server_config(const std::optional<std::filesystem::path>& base_dir, bool use_dotenv) {
    EnvEntries dotenv_entries;
    if (use_dotenv) {
        const std::filesystem::path file = base_dir ? *base_dir / ".env" : std::filesystem::path(".env");
        if (auto entries = read_dotenv_file(file)) {
            dotenv_entries = std::move(*entries);
        }
    }
    return server_config_from(dotenv_entries, process_environment());
}

const ServerConfig& get_server_config() {
    static const ServerConfig config = get_fresh_server_config(std::nullopt, true);
    return config;
}

} // namespace gemsight::config
