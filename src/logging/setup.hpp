// The start-up sequence of the logger: console and daily file sinks.
#pragma once

#include "logging/log_core.hpp"
#include "logging/log_level.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace gemsight::logging {

struct LoggingSetupOptions {
    // The console stream; nullptr (or a stream without an open descriptor) means no console sink.
    std::FILE* console_stream = stderr;
    // Colours on the console; by default only when the stream is a terminal.
    std::optional<bool> console_colors;
    // The console written from a queue of its own, dropping to a count when full; by default where a
    // console can block its writers (a Windows console).
    std::optional<bool> queued_console;
    // The moment whose local date names the log file; by default the current time.
    std::optional<std::chrono::system_clock::time_point> now;
};

struct LoggingSetup {
    std::optional<SinkId> console_sink;
    std::optional<SinkId> file_sink; // empty when the file could not be opened
    std::filesystem::path log_file;
};

// Removes the default sink (and the sinks of an earlier set-up), adds the console sink at
// console_level when there is a console, adds the file sink at TRACE with the file
// logs_dir/log_YYYY-MM-DD.log, then logs "Logger initialized with level: {}" at DEBUG. A file that
// cannot be opened is reported as an ERROR record and logging goes on without it.
LoggingSetup setup_logging(LogLevel console_level, const std::filesystem::path& logs_dir,
                           const LoggingSetupOptions& options = {});

} // namespace gemsight::logging
