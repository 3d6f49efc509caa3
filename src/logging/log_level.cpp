// Names of the log levels.
#include "logging/log_level.hpp"

#include <array>
#include <utility>

namespace gemsight::logging {

namespace {
constexpr std::array<std::pair<LogLevel, std::string_view>, 7> kLevelNames{{
    {LogLevel::TRACE, "TRACE"},
    {LogLevel::DEBUG, "DEBUG"},
    {LogLevel::INFO, "INFO"},
    {LogLevel::SUCCESS, "SUCCESS"},
    {LogLevel::WARNING, "WARNING"},
    {LogLevel::ERROR, "ERROR"},
    {LogLevel::CRITICAL, "CRITICAL"},
}};
} // namespace

std::string to_string(LogLevel level) {
    for (const auto& [value, name] : kLevelNames) {
        if (value == level) {
            return std::string(name);
        }
    }
    return "Level " + std::to_string(static_cast<int>(level));
}

std::optional<LogLevel> parse_log_level(std::string_view name) {
    for (const auto& [value, name_of_level] : kLevelNames) {
        if (name_of_level == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace gemsight::logging
