// The bridge from the HTTP server's own logging into the logger.
#include "logging/server_bridge.hpp"

#include "logging/logger.hpp"
#include "logging/markup.hpp"

namespace gemsight::logging {

const LoggingConfig LOGGING_CONFIG{
    .version = 1,
    .disable_existing_loggers = false,
    .handlers = {"default"},
    .loggers =
        {
            {.name = std::string(SERVER_ERROR_LOGGER), .handlers = {"default"}, .level = LogLevel::INFO},
            {.name = std::string(SERVER_ACCESS_LOGGER), .handlers = {"default"}, .level = LogLevel::INFO},
        },
};

int LoggingConfig::threshold_for(std::string_view logger_name) const {
    for (const auto& entry : loggers) {
        if (entry.name == logger_name) {
            return static_cast<int>(entry.level);
        }
    }
    return static_cast<int>(LogLevel::WARNING);
}

void LogRecordBridge::emit(const ServerLogRecord& record) const {
    const LogLevel level =
        parse_log_level(record.level_name).value_or(static_cast<LogLevel>(record.severity));
    const std::string_view name = record.logger_name;
    const std::string_view source = name.substr(0, name.find('.'));

    // Only the prefix is markup; the server's text is escaped so a request line keeps its brackets.
    std::string message = "<magenta>";
    message += escape_markup(source);
    message += "</> | ";
    message += escape_markup(record.text);

    logger()
        .bind("module", std::string(SERVER_NAME))
        .opt({.colors = true, .exception = record.exception, .location = record.location})
        .log(level, message);
}

void bridge_server_record(std::string_view logger_name, std::string_view level_name, int severity,
                          std::string text, SourceLocation location, std::exception_ptr exception) {
    LogRecordBridge{}.emit(ServerLogRecord{
        .logger_name = std::string(logger_name),
        .level_name = std::string(level_name),
        .severity = severity,
        .text = std::move(text),
        .location = std::move(location),
        .exception = std::move(exception),
    });
}

ServerLogger::ServerLogger(std::string_view name)
    : name_(name), threshold_(LOGGING_CONFIG.threshold_for(name)) {}

void ServerLogger::log(std::string_view level_name, int severity, std::string text,
                       std::exception_ptr exception, CallerLocation loc) const {
    if (!enabled(severity)) {
        return;
    }
    bridge_server_record(name_, level_name, severity, std::move(text),
                         SourceLocation{loc.file_name(), static_cast<int>(loc.line()), loc.function_name()},
                         std::move(exception));
}

void ServerLogger::debug(std::string text, CallerLocation loc) const {
    log("DEBUG", static_cast<int>(LogLevel::DEBUG), std::move(text), nullptr, loc);
}
void ServerLogger::info(std::string text, CallerLocation loc) const {
    log("INFO", static_cast<int>(LogLevel::INFO), std::move(text), nullptr, loc);
}
void ServerLogger::warning(std::string text, CallerLocation loc) const {
    log("WARNING", static_cast<int>(LogLevel::WARNING), std::move(text), nullptr, loc);
}
void ServerLogger::error(std::string text, CallerLocation loc) const {
    log("ERROR", static_cast<int>(LogLevel::ERROR), std::move(text), nullptr, loc);
}
void ServerLogger::exception(std::string text, CallerLocation loc) const {
    log("ERROR", static_cast<int>(LogLevel::ERROR), std::move(text), std::current_exception(), loc);
}

} // namespace gemsight::logging
