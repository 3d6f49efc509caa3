// Logger start-up: which sinks exist after set-up, in which order they are added.
#include "logging/setup.hpp"

#include "logging/log_format.hpp"
#include "logging/logger.hpp"
#include "logging/process_streams.hpp"
#include "logging/queued_text_sink.hpp"
#include "logging/sinks.hpp"

#include <cstdlib>
#include <exception>
#include <mutex>

namespace gemsight::logging {

namespace {

std::mutex g_setup_mutex;
LoggingSetup g_previous_setup;

// The queued console sink in use; the process's exit waits (bounded) until it has written its lines.
std::shared_ptr<QueuedTextSink> g_console_queue; // guarded by g_setup_mutex

void drain_console_at_exit() {
    std::shared_ptr<QueuedTextSink> queue;
    {
        const std::lock_guard lock(g_setup_mutex);
        queue = g_console_queue;
    }
    if (queue) {
        queue->drain(QueuedTextSink::DRAIN_BOUND);
    }
}

// Expects g_setup_mutex to be held.
std::shared_ptr<Sink> make_console_sink(std::FILE* stream, bool colors, bool queued) {
    if (!queued) {
        g_console_queue.reset();
        return std::make_shared<StreamSink>(stream, std::string(CONSOLE_LOG_FORMAT), colors);
    }
    g_console_queue = std::make_shared<QueuedTextSink>(
        [stream](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stream);
            std::fflush(stream);
            std::clearerr(stream);
        },
        std::string(CONSOLE_LOG_FORMAT), colors);
    static const bool registered = std::atexit(&drain_console_at_exit) == 0;
    (void)registered;
    return g_console_queue;
}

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
            setup.console_sink =
                core.add_sink(make_console_sink(options.console_stream, colors,
                                                options.queued_console.value_or(
                                                    stream_may_block_writers(options.console_stream))),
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
