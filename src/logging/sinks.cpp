// Console and file sinks.
#include "logging/sinks.hpp"

#include "core/utf8_path.hpp"

#include "logging/log_format.hpp"
#include "logging/process_streams.hpp"

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace gemsight::logging {

void FormattingSink::write(const LogRecord& record) {
    if (!accepts(record)) {
        return;
    }
    write_text(format_record(record, format_, colors_));
}

void StreamSink::write_text(const std::string& text) {
    if (stream_ == nullptr) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
    // A closed or full stream keeps its error flag; clear it so a later write can succeed.
    std::clearerr(stream_);
}

std::filesystem::path daily_log_file_path(const std::filesystem::path& logs_dir,
                                          std::chrono::system_clock::time_point now) {
    return logs_dir / ("log_" + format_time("YYYY-MM-DD", now) + ".log");
}

FileSink::FileSink(const std::filesystem::path& path, std::string format, bool colors)
    : FormattingSink(std::move(format), colors), path_(path) {
    std::error_code ec;
    if (path_.has_parent_path()) {
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec) {
            throw std::runtime_error("Cannot create log directory \"" + core::utf8_text(path_.parent_path()) +
                                     "\": " + ec.message());
        }
    }
    file_ = open_for_append(path_);
    if (file_ == nullptr) {
        throw std::runtime_error("Cannot open log file \"" + core::utf8_text(path_) +
                                 "\": " + std::generic_category().message(errno));
    }
}

FileSink::~FileSink() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void FileSink::write_text(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
    std::clearerr(file_);
}

} // namespace gemsight::logging
