// Record construction for the process-wide logger.
#include "logging/logger.hpp"

#include "logging/log_core.hpp"

namespace gemsight::logging {

namespace {
std::shared_ptr<LogCore> shared_core() {
    // A non-owning shared_ptr to the process-wide core, which outlives every Logger.
    static std::shared_ptr<LogCore> core(&log_core(), [](LogCore*) {});
    return core;
}
} // namespace

bool Logger::will_emit(LogLevel level) const {
    return core_->will_emit(level);
}

void Logger::emit(LogLevel level, std::string text, const CallerLocation& location) const {
    LogRecord record;
    record.time = std::chrono::system_clock::now();
    record.level = level;
    record.message = std::move(text);
    record.message_is_markup = options_.colors;
    if (options_.location) {
        record.location = *options_.location;
    } else {
        record.location =
            SourceLocation{location.file_name(), static_cast<int>(location.line()), location.function_name()};
    }
    record.extra = extra_;
    record.exception = options_.exception;
    core_->dispatch(record);
}

const Logger& logger() {
    static const Logger instance(shared_core());
    return instance;
}

} // namespace gemsight::logging
