// Finding and cutting the log for a bug report.
#include "diagnostics/log_tail.hpp"

#include "core/utf8_path.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <regex>
#include <system_error>

namespace gemsight::diagnostics {

std::optional<std::filesystem::path> newest_log_file(const std::filesystem::path& logs_dir) {
    static const std::regex pattern(R"(log_\d{4}-\d{2}-\d{2}\.log)");
    std::optional<std::filesystem::path> newest;
    std::error_code error;
    for (std::filesystem::directory_iterator it(logs_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = core::utf8_text(it->path().filename());
        if (!std::regex_match(name, pattern) || !it->is_regular_file(error)) {
            continue;
        }
        if (!newest || name > core::utf8_text(newest->filename())) {
            newest = it->path();
        }
    }
    return newest;
}

LogTail read_log_tail(const std::filesystem::path& file, std::size_t max_bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + core::utf8_text(file));
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uintmax_t>(std::max<std::streamoff>(in.tellg(), 0));
    const std::uintmax_t start = size > max_bytes ? size - max_bytes : 0;
    in.seekg(static_cast<std::streamoff>(start));
    LogTail tail;
    tail.file_bytes = size;
    tail.cut = start > 0;
    tail.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        throw std::system_error(errno, std::generic_category(), "cannot read " + core::utf8_text(file));
    }
    if (tail.cut) {
        // The first line was cut in the middle (maybe in a UTF-8 sequence): start at the next one.
        const auto newline = tail.text.find('\n');
        tail.text.erase(0, newline == std::string::npos ? tail.text.size() : newline + 1);
    }
    return tail;
}

} // namespace gemsight::diagnostics
