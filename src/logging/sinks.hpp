// The sinks set up at start: a formatting base, the console stream and the daily log file.
#pragma once

#include "logging/log_core.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace gemsight::logging {

// Formats each record with one format and hands the text on; other sinks (the UI stream) build on it.
class FormattingSink : public Sink {
public:
    FormattingSink(std::string format, bool colors) : format_(std::move(format)), colors_(colors) {}

    void write(const LogRecord& record) final;

    [[nodiscard]] const std::string& format() const { return format_; }
    [[nodiscard]] bool colors() const { return colors_; }

protected:
    // Records this sink keeps; the others are dropped before they are formatted.
    [[nodiscard]] virtual bool accepts(const LogRecord& /*record*/) const { return true; }
    // Receives one whole formatted record, line break and exception text included.
    virtual void write_text(const std::string& text) = 0;

private:
    std::string format_;
    bool colors_;
};

// Writes to a C stream it does not own (stderr); a failed write is dropped.
class StreamSink : public FormattingSink {
public:
    StreamSink(std::FILE* stream, std::string format, bool colors)
        : FormattingSink(std::move(format), colors), stream_(stream) {}

protected:
    void write_text(const std::string& text) override;

private:
    std::FILE* stream_;
};

// True when the stream refers to a terminal, where colours can be shown.
[[nodiscard]] bool stream_is_terminal(std::FILE* stream);
// True when the process has a standard error stream to write to.
[[nodiscard]] bool process_has_stderr();

// "<logs_dir>/log_YYYY-MM-DD.log" for the local date of `now`.
[[nodiscard]] std::filesystem::path daily_log_file_path(const std::filesystem::path& logs_dir,
                                                        std::chrono::system_clock::time_point now);

// Appends plain text to one file, flushed after every record; the file is never rotated.
class FileSink : public FormattingSink {
public:
    // Creates the directory if needed and opens the file for appending; throws std::runtime_error
    // naming the path when that fails.
    FileSink(const std::filesystem::path& path, std::string format, bool colors = false);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

protected:
    void write_text(const std::string& text) override;

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

} // namespace gemsight::logging
