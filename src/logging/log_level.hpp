// The seven log levels; the numeric scale leaves room for foreign severities (10..50 as in Python).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gemsight::logging {

// Any int is a valid severity; the named ones are the levels the logger knows by name.
enum class LogLevel : int {
    TRACE = 5,
    DEBUG = 10,
    INFO = 20,
    SUCCESS = 25,
    WARNING = 30,
    ERROR = 40,
    CRITICAL = 50,
};

// "INFO" for a named level, "Level 17" for any other severity.
[[nodiscard]] std::string to_string(LogLevel level);
// Case-sensitive lookup of a level name ("WARNING"); empty when the name is unknown.
[[nodiscard]] std::optional<LogLevel> parse_log_level(std::string_view name);

} // namespace gemsight::logging
