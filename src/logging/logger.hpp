// The process-wide logger: seven levels, colour markup per call, lazy arguments, bound fields.
//
//   auto& log = gemsight::logging::logger();
//   log.info("Logger initialized with level: {}", level);
//   log.opt({.colors = true}).success("这个基质是<dim>非无瑕基质</>");
//   log.opt({.lazy = true}).debug("profile: {}", [&] { return describe(profile); });
//   log.bind("module", "server").info("...");
//   try { ... } catch (...) { log.exception("Unexpected error in {}", name); }
#pragma once

#include "logging/caller_location.hpp"
#include "logging/log_level.hpp"
#include "logging/log_record.hpp"

#include <fmt/format.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace gemsight::logging {

class LogCore;

// Options that apply to one logging call.
struct LogOptions {
    bool colors = false; // the message is markup
    bool lazy = false;   // arguments are producers, run only when a sink takes the record; a callable
                         // argument is taken as a producer even without this flag
    std::exception_ptr exception;           // attach this exception
    std::optional<SourceLocation> location; // report this source location instead of the caller's
};

// A message text together with the source location of the logging call.
struct MessageWithLocation {
    template <typename S>
    requires std::is_convertible_v<const S&, std::string_view>
    MessageWithLocation(const S& message,
                        CallerLocation loc = CallerLocation::current()) // NOLINT
        : text(message), location(loc) {}

    std::string_view text;
    CallerLocation location;
};

class Logger {
public:
    explicit Logger(std::shared_ptr<LogCore> core) : core_(std::move(core)) {}

    [[nodiscard]] Logger opt(LogOptions options) const {
        Logger copy = *this;
        copy.options_ = std::move(options);
        return copy;
    }
    [[nodiscard]] Logger bind(const std::string& key, const std::string& value) const {
        Logger copy = *this;
        copy.extra_[key] = value;
        return copy;
    }

    template <typename... Args> void trace(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::TRACE, m, std::forward<Args>(a)...);
    }
    template <typename... Args> void debug(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::DEBUG, m, std::forward<Args>(a)...);
    }
    template <typename... Args> void info(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::INFO, m, std::forward<Args>(a)...);
    }
    template <typename... Args> void success(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::SUCCESS, m, std::forward<Args>(a)...);
    }
    template <typename... Args> void warning(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::WARNING, m, std::forward<Args>(a)...);
    }
    template <typename... Args> void error(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::ERROR, m, std::forward<Args>(a)...);
    }
    template <typename... Args> void critical(MessageWithLocation m, Args&&... a) const {
        log(LogLevel::CRITICAL, m, std::forward<Args>(a)...);
    }
    // Logs at ERROR with the exception currently being handled attached.
    template <typename... Args> void exception(MessageWithLocation m, Args&&... a) const {
        LogOptions with_exception = options_;
        if (!with_exception.exception) {
            with_exception.exception = std::current_exception();
        }
        opt(std::move(with_exception)).log(LogLevel::ERROR, m, std::forward<Args>(a)...);
    }

    // Placeholders in the message are filled from the arguments in order; without arguments the
    // message is taken as it stands (braces and all).
    template <typename... Args> void log(LogLevel level, MessageWithLocation m, Args&&... args) const {
        if (!will_emit(level)) {
            return;
        }
        std::string text;
        if constexpr (sizeof...(Args) == 0) {
            text = std::string(m.text);
        } else {
            text = format_message(m.text, std::forward<Args>(args)...);
        }
        emit(level, std::move(text), m.location);
    }

    // True when at least one sink would take a record at this level.
    [[nodiscard]] bool will_emit(LogLevel level) const;

private:
    template <typename Arg> decltype(auto) resolve(Arg&& arg) const {
        if constexpr (std::is_invocable_v<Arg>) {
            return std::invoke(std::forward<Arg>(arg));
        } else {
            return std::forward<Arg>(arg);
        }
    }
    // Producers (callables taking no arguments) are run here, after will_emit() has said that some
    // sink takes the record; both branches of a runtime flag would otherwise have to format them.
    template <typename... Args> std::string format_message(std::string_view fmt_text, Args&&... args) const {
        try {
            return fmt::vformat(fmt_text,
                                fmt::make_format_args(as_lvalue(resolve(std::forward<Args>(args)))...));
        } catch (const std::exception& e) {
            return std::string(fmt_text) + " <format error: " + e.what() + ">";
        } catch (...) {
            return std::string(fmt_text) + " <format error: unknown error>";
        }
    }
    template <typename T> static const T& as_lvalue(const T&& value) { return value; }
    template <typename T> static const T& as_lvalue(const T& value) { return value; }

    void emit(LogLevel level, std::string text, const CallerLocation& location) const;

    std::shared_ptr<LogCore> core_;
    LogOptions options_;
    std::map<std::string, std::string> extra_;
};

// The process-wide logger. Safe to call from any thread, before and after set-up.
[[nodiscard]] const Logger& logger();

} // namespace gemsight::logging
