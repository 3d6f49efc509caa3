#include "logging/log_format.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>

namespace gemsight::logging {
namespace {

// 2025-01-31 13:05:09.042 local time, whatever the machine's time zone.
std::chrono::system_clock::time_point fixed_local_time() {
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 13;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(42);
}

LogRecord make_record(LogLevel level, std::string message, bool markup) {
    LogRecord record;
    record.time = fixed_local_time();
    record.level = level;
    record.message = std::move(message);
    record.message_is_markup = markup;
    record.location = SourceLocation{"/src/scanner/engine.cpp", 120, "void gemsight::scanner::Engine::run()"};
    return record;
}

TEST(FormatTime, FillsEveryFieldWithZeroPadding) {
    EXPECT_EQ(format_time("YYYY-MM-DD HH:mm:ss.SSS", fixed_local_time()), "2025-01-31 13:05:09.042");
    EXPECT_EQ(format_time("MM-DD HH:mm:ss", fixed_local_time()), "01-31 13:05:09");
    EXPECT_EQ(format_time("log_YYYY-MM-DD.log", fixed_local_time()), "log_2025-01-31.log");
}

TEST(FormatRecord, FileFormatIsTwoPlainLinesWithQuotedPath) {
    const auto text = format_record(
        make_record(LogLevel::SUCCESS, "这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。", true),
        FILE_LOG_FORMAT, false);
    EXPECT_EQ(text, "File \"/src/scanner/engine.cpp\", line 120, in void gemsight::scanner::Engine::run()\n"
                    "2025-01-31 13:05:09.042 [SUCCESS] 这个基质是非无瑕基质，已根据设置跳过处理。\n");
}

TEST(FormatRecord, PlainMessageKeepsItsTagsEvenWithColoursOn) {
    const auto record = make_record(LogLevel::INFO, "这个基质是<dim>非无瑕基质</>", false);
    const auto file_text = format_record(record, FILE_LOG_FORMAT, false);
    EXPECT_EQ(file_text.substr(file_text.find('\n') + 1),
              "2025-01-31 13:05:09.042 [INFO] 这个基质是<dim>非无瑕基质</>\n");
    EXPECT_EQ(format_record(record, CONSOLE_LOG_FORMAT, true),
              "\x1b[32m01-31 13:05:09\x1b[0m [\x1b[1mINFO\x1b[0m] \x1b[1m\x1b[22m这个基质是<dim>非无瑕基质</>"
              "\x1b[0m\x1b[1m\x1b[0m\n");
}

TEST(FormatRecord, ConsoleFormatColoursTimeLevelAndMarkupMessage) {
    const auto record = make_record(LogLevel::WARNING, "<red>危险</> done", true);
    EXPECT_EQ(format_record(record, CONSOLE_LOG_FORMAT, true),
              "\x1b[32m01-31 13:05:09\x1b[0m [\x1b[33;1mWARNING\x1b[0m] "
              "\x1b[33;1m\x1b[22m\x1b[31m危险\x1b[0m\x1b[33;1m\x1b[22m done\x1b[0m\x1b[33;1m\x1b[0m\n");
    EXPECT_EQ(format_record(record, CONSOLE_LOG_FORMAT, false), "01-31 13:05:09 [WARNING] 危险 done\n");
}

TEST(FormatRecord, MessageMarkupCannotBreakTheFormat) {
    // A stray "</>" and an unclosed tag in the message stay inside the message.
    const auto record = make_record(LogLevel::ERROR, "a</> <bold>b", true);
    EXPECT_EQ(format_record(record, CONSOLE_LOG_FORMAT, false), "01-31 13:05:09 [ERROR] a</> b\n");
    const auto colored = format_record(record, CONSOLE_LOG_FORMAT, true);
    EXPECT_NE(colored.find("a</> \x1b[1mb\x1b[0m\x1b[31;1m\x1b[22m\x1b[0m\x1b[31;1m\x1b[0m\n"),
              std::string::npos)
        << colored;
}

TEST(FormatRecord, EachLevelHasItsOwnColour) {
    const LogLevel levels[] = {LogLevel::TRACE,   LogLevel::DEBUG, LogLevel::INFO,    LogLevel::SUCCESS,
                               LogLevel::WARNING, LogLevel::ERROR, LogLevel::CRITICAL};
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        ASSERT_FALSE(level_color_codes(levels[i]).empty());
        for (std::size_t j = i + 1; j < std::size(levels); ++j) {
            EXPECT_NE(level_color_codes(levels[i]), level_color_codes(levels[j]));
        }
    }
    EXPECT_EQ(format_record(make_record(static_cast<LogLevel>(17), "x", false), CONSOLE_LOG_FORMAT, false),
              "01-31 13:05:09 [Level 17] x\n");
}

TEST(FormatRecord, ExceptionFollowsWithTypeMessageAndCauses) {
    auto record = make_record(LogLevel::ERROR, "failed", false);
    try {
        try {
            throw std::out_of_range("index 7");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("scan failed"));
        }
    } catch (...) {
        record.exception = std::current_exception();
    }
    EXPECT_EQ(format_record(record, CONSOLE_LOG_FORMAT, false), "01-31 13:05:09 [ERROR] failed\n"
                                                                "std::runtime_error: scan failed\n"
                                                                "Caused by: std::out_of_range: index 7\n");

    record.exception = std::make_exception_ptr(42);
    EXPECT_EQ(format_exception(record.exception), "int\n");
}

TEST(FormatRecord, ExtraFieldsAndUnknownTokens) {
    auto record = make_record(LogLevel::INFO, "m", false);
    record.extra["module"] = "beast";
    EXPECT_EQ(format_record(record, "{extra[module]}|{extra[none]}|{unknown}|{message}", false),
              "beast||{unknown}|m\n");
}

} // namespace
} // namespace gemsight::logging
