// Record formatting: time patterns, level colours, exception text and the format tokens.
#include "logging/log_format.hpp"

#include "logging/markup.hpp"

#include "core/local_time.hpp"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

namespace gemsight::logging {

std::string_view level_color_codes(LogLevel level) {
    switch (level) {
    case LogLevel::TRACE:
        return "36;1";
    case LogLevel::DEBUG:
        return "34;1";
    case LogLevel::INFO:
        return "1";
    case LogLevel::SUCCESS:
        return "32;1";
    case LogLevel::WARNING:
        return "33;1";
    case LogLevel::ERROR:
        return "31;1";
    case LogLevel::CRITICAL:
        return "41;1";
    }
    return {};
}

std::string format_time(std::string_view pattern, std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto since_epoch_ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    auto millis = since_epoch_ms % 1000;
    auto seconds = since_epoch_ms / 1000;
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    const auto tt = static_cast<std::time_t>(seconds);
    const std::tm local = core::local_time(tt);

    struct Field {
        std::string_view token;
        int value;
        int width;
    };
    const Field fields[] = {
        {"YYYY", local.tm_year + 1900, 4}, {"SSS", static_cast<int>(millis), 3},
        {"MM", local.tm_mon + 1, 2},       {"DD", local.tm_mday, 2},
        {"HH", local.tm_hour, 2},          {"mm", local.tm_min, 2},
        {"ss", local.tm_sec, 2},
    };

    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        bool matched = false;
        for (const auto& field : fields) {
            if (pattern.substr(i).starts_with(field.token)) {
                out += fmt::format("{:0{}d}", field.value, field.width);
                i += field.token.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += pattern[i++];
        }
    }
    return out;
}

namespace {

std::string demangle(const char* mangled) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// The demangled dynamic type of the exception being handled.
std::string current_exception_type() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) {
        return "unknown exception";
    }
    std::string name = demangle(type->name());
    // std::throw_with_nested wraps the thrown type; show the type the program threw.
    constexpr std::string_view wrapper = "std::_Nested_exception<";
    if (name.starts_with(wrapper) && name.ends_with('>')) {
        name = name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
    }
    return name;
}

// Nested exceptions go deeper than any real program builds; the cap stops a cycle.
constexpr int kMaxCauses = 16;

void describe(const std::exception_ptr& exception, std::string& out, int depth) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        out += depth == 0 ? "" : "Caused by: ";
        out += current_exception_type();
        out += ": ";
        out += e.what();
        out += '\n';
        if (depth >= kMaxCauses) {
            return;
        }
        const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
        if (nested != nullptr && nested->nested_ptr()) {
            describe(nested->nested_ptr(), out, depth + 1);
        }
    } catch (...) {
        out += depth == 0 ? "" : "Caused by: ";
        out += current_exception_type();
        out += '\n';
    }
}

} // namespace

std::string format_exception(const std::exception_ptr& exception) {
    std::string out;
    if (exception) {
        describe(exception, out, 0);
    }
    return out;
}

std::string format_record(const LogRecord& record, std::string_view format, bool colors) {
    MarkupRenderer renderer(colors, std::string(level_color_codes(record.level)));
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t open = format.find('{', i);
        if (open == std::string_view::npos) {
            renderer.markup(format.substr(i));
            break;
        }
        renderer.markup(format.substr(i, open - i));
        const std::size_t close = format.find('}', open + 1);
        if (close == std::string_view::npos) {
            renderer.markup(format.substr(open));
            break;
        }
        const std::string_view token = format.substr(open + 1, close - open - 1);
        i = close + 1;
        if (token == "message") {
            if (record.message_is_markup) {
                renderer.nested_markup(record.message);
            } else {
                renderer.plain(record.message);
            }
        } else if (token == "level") {
            renderer.plain(to_string(record.level));
        } else if (token.starts_with("time:")) {
            renderer.plain(format_time(token.substr(5), record.time));
        } else if (token == "time") {
            renderer.plain(format_time("YYYY-MM-DD HH:mm:ss.SSS", record.time));
        } else if (token == "file.path") {
            renderer.plain(record.location.file_path);
        } else if (token == "line") {
            renderer.plain(std::to_string(record.location.line));
        } else if (token == "function") {
            renderer.plain(record.location.function);
        } else if (token.starts_with("extra[") && token.ends_with("]")) {
            const auto it = record.extra.find(std::string(token.substr(6, token.size() - 7)));
            if (it != record.extra.end()) {
                renderer.plain(it->second);
            }
        } else {
            // An unknown token is kept as it was written.
            renderer.plain(format.substr(open, close - open + 1));
        }
    }
    std::string text = renderer.finish();
    text += '\n';
    text += format_exception(record.exception);
    return text;
}

} // namespace gemsight::logging
