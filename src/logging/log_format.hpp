// The two line formats and the rendering of one record into text for a sink.
#pragma once

#include "logging/log_level.hpp"
#include "logging/log_record.hpp"

#include <chrono>
#include <exception>
#include <string>
#include <string_view>

namespace gemsight::logging {

inline constexpr std::string_view CONSOLE_LOG_FORMAT =
    "<green>{time:MM-DD HH:mm:ss}</> [<level>{level}</>] <level><normal>{message}</></>";
inline constexpr std::string_view FILE_LOG_FORMAT =
    "<dim>File <cyan>\"{file.path}\"</>, line <cyan>{line}</>, in <cyan>{function}</></>\n"
    "<green>{time:YYYY-MM-DD HH:mm:ss.SSS}</> [<level>{level}</>] <level><normal>{message}</></>";

// The SGR codes of a level's colour ("31;1"); empty for a severity that has no name.
[[nodiscard]] std::string_view level_color_codes(LogLevel level);

// Local time in a pattern of YYYY, MM, DD, HH, mm, ss and SSS; other characters are kept.
[[nodiscard]] std::string format_time(std::string_view pattern, std::chrono::system_clock::time_point time);

// The type, message and causes of an exception, one line each, every line ending in a line break.
[[nodiscard]] std::string format_exception(const std::exception_ptr& exception);

// One record in a format: tokens {time:…}, {level}, {message}, {file.path}, {line}, {function} and
// {extra[key]}; the format is markup, the message only when logged with colours. Ends with a line
// break, followed by the exception text when the record carries one.
[[nodiscard]] std::string format_record(const LogRecord& record, std::string_view format, bool colors);

} // namespace gemsight::logging
