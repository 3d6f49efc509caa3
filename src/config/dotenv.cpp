// Reader for `.env` files in the common dotenv syntax.
#include "config/dotenv.hpp"

#include "core/utf8_path.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace gemsight::config {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) { // UTF-8 byte order mark
            text_.remove_prefix(3);
        }
    }

    EnvEntries parse() {
        EnvEntries entries;
        while (pos_ < text_.size()) {
            parse_line(entries);
        }
        return entries;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;

    std::string_view rest_of_line() {
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view line = text_.substr(pos_, stop - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        return line;
    }

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) {
            ++pos_;
        }
    }

    void parse_line(EnvEntries& entries) {
        skip_blanks();
        if (text_.substr(pos_).starts_with("export") && pos_ + 6 < text_.size() &&
            (text_[pos_ + 6] == ' ' || text_[pos_ + 6] == '\t')) {
            pos_ += 6;
            skip_blanks();
        }
        const std::size_t name_start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) {
            ++pos_;
        }
        const std::string name(text_.substr(name_start, pos_ - name_start));
        skip_blanks();
        if (name.empty() || pos_ >= text_.size() || text_[pos_] != '=') {
            (void)rest_of_line(); // comment, blank line or not an assignment
            return;
        }
        ++pos_; // '='
        skip_blanks();
        if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
            if (auto value = parse_quoted(text_[pos_])) {
                entries.emplace_back(name, std::move(*value));
                return;
            }
        }
        entries.emplace_back(name, unquoted_value(rest_of_line()));
    }

    static std::string unquoted_value(std::string_view line) {
        // A `#` starts a comment only after whitespace, so `a#b` keeps its hash.
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = line.substr(0, i);
                break;
            }
        }
        return std::string(trim(line));
    }

    // Empty when the quote is never closed; the line is then read as an unquoted value.
    std::optional<std::string> parse_quoted(char quote) {
        std::size_t i = pos_ + 1;
        std::string value;
        while (i < text_.size()) {
            const char c = text_[i];
            if (c == quote) {
                pos_ = i + 1;
                (void)rest_of_line(); // anything after the closing quote is a comment or noise
                return value;
            }
            if (quote == '"' && c == '\\' && i + 1 < text_.size()) {
                const char next = text_[i + 1];
                switch (next) {
                case 'n':
                    value += '\n';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case '"':
                case '\\':
                case '\'':
                    value += next;
                    break;
                default:
                    value += c;
                    value += next;
                    break;
                }
                i += 2;
                continue;
            }
            value += c;
            ++i;
        }
        return std::nullopt;
    }
};

} // namespace

EnvEntries parse_dotenv(std::string_view text) {
    return Parser(text).parse();
}

std::optional<EnvEntries> read_dotenv_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot read " + core::utf8_text(path) + ": " + std::strerror(errno));
    }
    std::ostringstream content;
    content << in.rdbuf();
    return parse_dotenv(content.str());
}

} // namespace gemsight::config
