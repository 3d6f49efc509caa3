// Logger start-up: which sinks exist after set-up, in which order they are added.
#include "logging/setup.hpp"

#include "logging/log_format.hpp"
#include "logging/logger.hpp"
#include "logging/process_streams.hpp"
#include "logging/sinks.hpp"

#include <exception>
#include <mutex>

namespace gemsight::logging {

namespace {

std::mutex g_setup_mutex;
LoggingSetup g_previous_setup;

} // namespace

LoggingSetup setup_logging(LogLevel console_level, const std::filesystem::path& logs_dir,
                           const LoggingSetupOptions& options) {
    LogCore& core = log_core();
    LoggingSetup setup;
    std::string file_error;
    {
        std::lock_guard lock(g_setup_mutex);
        remove_default_sink();
        for (const auto& id : {g_previous_setup.console_sink, g_previous_setup.file_sink}) {
            if (id) {
                core.remove_sink(*id);
            }
        }

        if (stream_is_open(options.console_stream)) {
            ignore_broken_pipes();
            const bool colors = options.console_colors.value_or(stream_is_terminal(options.console_stream));
            setup.console_sink = core.add_sink(
                std::make_shared<StreamSink>(options.console_stream, std::string(CONSOLE_LOG_FORMAT), colors),
                console_level);
        }

        setup.log_file =
            daily_log_file_path(logs_dir, options.now.value_or(std::chrono::system_clock::now()));
        try {
            setup.file_sink = core.add_sink(
                std::make_shared<FileSink>(setup.log_file, std::string(FILE_LOG_FORMAT)), LogLevel::TRACE);
        } catch (const std::exception& e) {
            file_error = e.what();
        }
        g_previous_setup = setup;
    }

    const auto& log = logger();
    if (!file_error.empty()) {
        log.error("Logging to the console only: {}", file_error);
    }
    log.debug("Logger initialized with level: {}", to_string(console_level));
    return setup;
}

} // namespace gemsight::logging
