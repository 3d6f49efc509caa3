// Carries the HTTP server's own log records into the process-wide logger.
//
// The server keeps two loggers of its own, "beast.error" (start-up, shutdown, errors) and
// "beast.access" (one line per request). It sends each record through ServerLogger, which applies the
// threshold from LOGGING_CONFIG and hands the record to LogRecordBridge:
//
//   static const gemsight::logging::ServerLogger access_log(gemsight::logging::SERVER_ACCESS_LOGGER);
//   access_log.info(fmt::format("{} - \"{} {}\" {}", peer, method, target, status));
//   try { ... } catch (...) { error_log.exception("Unhandled error in request handler"); }
#pragma once

#include "logging/caller_location.hpp"
#include "logging/log_level.hpp"
#include "logging/log_record.hpp"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::logging {

// The server's own name: the prefix of its logger names and the `module` field of bridged records.
inline constexpr std::string_view SERVER_NAME = "beast";
inline constexpr std::string_view SERVER_ERROR_LOGGER = "beast.error";
inline constexpr std::string_view SERVER_ACCESS_LOGGER = "beast.access";

// One record of the server's standard logging, before it enters the logger.
struct ServerLogRecord {
    std::string logger_name; // e.g. "beast.access"
    std::string level_name;  // e.g. "WARNING"; may be a name the logger does not know
    int severity = 0;        // numeric severity on the 10..50 scale
    std::string text;        // the message with its arguments already filled in; plain text
    SourceLocation location; // where the server made the logging call
    std::exception_ptr exception;
};

// Forwards server records: level by name, else the numeric severity unchanged; message
// "<magenta>{source}</> | {text}" where only the prefix is markup; `module` = SERVER_NAME.
class LogRecordBridge {
public:
    void emit(const ServerLogRecord& record) const;
};

// The logging configuration handed to the HTTP server when it is built.
struct ServerLoggerConfig {
    std::string name;
    std::vector<std::string> handlers;
    LogLevel level = LogLevel::INFO;
};
struct LoggingConfig {
    int version = 1;
    bool disable_existing_loggers = false;
    std::vector<std::string> handlers; // handler names; "default" is the bridge
    std::vector<ServerLoggerConfig> loggers;

    // The threshold for a server logger name; names not configured fall back to WARNING.
    [[nodiscard]] int threshold_for(std::string_view logger_name) const;
};

extern const LoggingConfig LOGGING_CONFIG;

// Bridges one record, unconditionally (the caller has already applied its threshold).
void bridge_server_record(std::string_view logger_name, std::string_view level_name, int severity,
                          std::string text, SourceLocation location = {},
                          std::exception_ptr exception = nullptr);

// A named server logger: checks LOGGING_CONFIG's threshold, then bridges. Cheap to copy.
class ServerLogger {
public:
    explicit ServerLogger(std::string_view name);

    [[nodiscard]] bool enabled(int severity) const { return severity >= threshold_; }
    [[nodiscard]] const std::string& name() const { return name_; }

    void log(std::string_view level_name, int severity, std::string text,
             std::exception_ptr exception = nullptr, CallerLocation loc = CallerLocation::current()) const;
    void debug(std::string text, CallerLocation loc = CallerLocation::current()) const;
    void info(std::string text, CallerLocation loc = CallerLocation::current()) const;
    void warning(std::string text, CallerLocation loc = CallerLocation::current()) const;
    void error(std::string text, CallerLocation loc = CallerLocation::current()) const;
    // ERROR with the exception currently being handled attached.
    void exception(std::string text, CallerLocation loc = CallerLocation::current()) const;

private:
    std::string name_;
    int threshold_;
};

} // namespace gemsight::logging
