#include "hotkeys/hotkey_handler.hpp"

#include "logging/log_core.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace gemsight::hotkeys {
namespace {

using logging::LogLevel;

class LogCapture {
public:
    LogCapture() : id_(logging::log_core().add_sink(sink_, LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] std::vector<logging::LogRecord> records() const { return sink_->records(); }

private:
    std::shared_ptr<logging::testing_support::CapturingSink> sink_ =
        std::make_shared<logging::testing_support::CapturingSink>();
    logging::SinkId id_;
};

struct Line {
    LogLevel level;
    std::string message;
    bool has_exception = false;
    friend bool operator==(const Line&, const Line&) = default;
};

std::vector<Line> lines(const LogCapture& capture) {
    std::vector<Line> out;
    for (const auto& record : capture.records()) {
        out.push_back({record.level, record.message, static_cast<bool>(record.exception)});
    }
    return out;
}

TEST(HotkeyHandler, LogsThePressAndTheEndAroundTheHandler) {
    std::vector<std::string> seen;
    const auto wrapped = hotkey_handler([&](const std::string& key) { seen.push_back(key); });
    LogCapture capture;
    wrapped("alt+delete");
    EXPECT_EQ(seen, std::vector<std::string>{"alt+delete"});
    EXPECT_EQ(lines(capture), (std::vector<Line>{
                                  {LogLevel::DEBUG, "检测到热键 \"alt+delete\" 被按下。"},
                                  {LogLevel::DEBUG, "热键 \"alt+delete\" 处理完成。"},
                              }));
}

TEST(HotkeyHandler, AHandlersErrorIsLoggedWithItsTraceAndGoesNoFurther) {
    int calls = 0;
    const auto wrapped = hotkey_handler([&](const std::string&) {
        ++calls;
        throw std::runtime_error("server exploded");
    });
    for (int press = 0; press < 2; ++press) { // the key keeps working
        LogCapture capture;
        EXPECT_NO_THROW(wrapped("]"));
        EXPECT_EQ(lines(capture), (std::vector<Line>{
                                      {LogLevel::DEBUG, "检测到热键 \"]\" 被按下。"},
                                      {LogLevel::ERROR, "处理热键 \"]\" 时发生错误: server exploded"},
                                      {LogLevel::DEBUG, "traceback:", true},
                                      {LogLevel::DEBUG, "热键 \"]\" 处理完成。"},
                                  }));
    }
    EXPECT_EQ(calls, 2);

    LogCapture capture;
    EXPECT_NO_THROW(hotkey_handler([](const std::string&) { throw 42; })("["));
    EXPECT_EQ(lines(capture)[1], (Line{LogLevel::ERROR, "处理热键 \"[\" 时发生错误: unknown error"}));
}

} // namespace
} // namespace gemsight::hotkeys
