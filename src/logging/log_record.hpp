// One log record as the sinks see it.
#pragma once

#include "logging/log_level.hpp"

#include <chrono>
#include <exception>
#include <map>
#include <string>

namespace gemsight::logging {

struct SourceLocation {
    std::string file_path;
    int line = 0;
    std::string function;
};

struct LogRecord {
    std::chrono::system_clock::time_point time;
    LogLevel level = LogLevel::INFO;
    std::string message;
    bool message_is_markup = false; // logged with the colours option
    SourceLocation location;
    std::map<std::string, std::string> extra; // e.g. "module"
    std::exception_ptr exception;
};

} // namespace gemsight::logging
