// The end of the program's log for a bug report: the newest daily log file, cut to its last lines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace gemsight::diagnostics {

// The newest "log_YYYY-MM-DD.log" in `logs_dir` (the names sort by date), or none.
[[nodiscard]] std::optional<std::filesystem::path> newest_log_file(const std::filesystem::path& logs_dir);

struct LogTail {
    std::string text;
    std::uintmax_t file_bytes = 0; // the whole file's size
    bool cut = false;              // the file was longer than the tail
};

// At most `max_bytes` from the end of the file, starting at a whole line. Throws std::system_error
// when the file cannot be read.
[[nodiscard]] LogTail read_log_tail(const std::filesystem::path& file, std::size_t max_bytes);

} // namespace gemsight::diagnostics
