// The process-wide settings, read once at start from GEMSIGHT_* variables and a `.env` file.
#pragma once

#include "config/dotenv.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gemsight::config {

inline constexpr std::string_view ENV_PREFIX = "GEMSIGHT_";

// The seven level names a `log_level` may hold, in increasing severity.
inline constexpr std::array<std::string_view, 7> LOG_LEVEL_NAMES = {"TRACE",   "DEBUG", "INFO",    "SUCCESS",
                                                                    "WARNING", "ERROR", "CRITICAL"};

struct ServerConfig {
    std::string log_level = "INFO";
    bool dev_mode = false;
    std::string dist_dir;
    std::string dev_url = "http://localhost:3000";
    std::string api_host = "localhost";
    int api_port = 325;

    // The URL the UI window opens: dev_url in development mode, else the local server on
    // "localhost" whatever api_host says.
    [[nodiscard]] std::string webview_url() const;
    // Every setting with its value in table order, then webview_url, for the start-up line.
    [[nodiscard]] std::string describe() const;

    bool operator==(const ServerConfig&) const = default;
};

// A setting whose value does not convert to its type. The message names the variable and the value.
class ConfigValueError : public std::invalid_argument {
public:
    ConfigValueError(std::string variable, std::string value, const std::string& expectation);
    [[nodiscard]] const std::string& variable() const { return variable_; }
    [[nodiscard]] const std::string& value() const { return value_; }

private:
    std::string variable_;
    std::string value_;
};

// Builds a record from `.env` entries and environment entries (the environment wins). Names are
// matched without regard to case; entries that match no setting are ignored.
[[nodiscard]] ServerConfig server_config_from(const EnvEntries& dotenv_entries,
                                              const EnvEntries& environment);

// The process environment as entries.
[[nodiscard]] EnvEntries process_environment();

// Reads a new record, bypassing the shared one. With use_dotenv and no base_dir the `.env` in the
// current working directory is read; with a base_dir, base_dir/.env.
[[nodiscard]] ServerConfig get_fresh_server_config(const std::optional<std::filesystem::path>& base_dir,
                                                   bool use_dotenv);

// The one process-wide record: read on the first call, the same record afterwards. Throws
// ConfigValueError on the first call when a value does not convert.
[[nodiscard]] const ServerConfig& get_server_config();

} // namespace gemsight::config
