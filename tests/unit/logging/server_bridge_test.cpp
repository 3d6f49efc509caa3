#include "logging/server_bridge.hpp"

#include "capturing_sink.hpp"
#include "logging/log_format.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace gemsight::logging {
namespace {

using testing_support::CapturingSink;

class ServerBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { id_ = log_core().add_sink(sink_, LogLevel::TRACE); }
    void TearDown() override { log_core().remove_sink(id_); }

    std::shared_ptr<CapturingSink> sink_ = std::make_shared<CapturingSink>();
    SinkId id_ = 0;
};

struct LevelCase {
    const char* level_name;
    int severity;
    LogLevel expected;
};

TEST_F(ServerBridgeTest, LevelByNameElseNumericSeverity) {
    const LevelCase cases[] = {
        {"WARNING", 30, LogLevel::WARNING},
        {"INFO", 20, LogLevel::INFO},
        {"ERROR", 99, LogLevel::ERROR},             // a known name wins over the number
        {"VERBOSE", 15, static_cast<LogLevel>(15)}, // unknown name: severity unchanged
        {"warning", 30, LogLevel::WARNING},         // names are upper case; 30 is WARNING anyway
        {"NOTICE", 35, static_cast<LogLevel>(35)},
    };
    for (const auto& c : cases) {
        bridge_server_record("beast.error", c.level_name, c.severity, "text");
    }
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(records[i].level, cases[i].expected) << cases[i].level_name;
    }
}

TEST_F(ServerBridgeTest, OnlyThePrefixIsMarkup) {
    const SourceLocation where{"/src/server/http_session.cpp", 88, "void on_request()"};
    bridge_server_record("beast.access", "INFO", 20, "127.0.0.1 - \"GET /api/x?<red>=1 HTTP/1.1\" 200",
                         where);
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 1U);
    const auto& record = records[0];
    EXPECT_TRUE(record.message_is_markup);
    EXPECT_EQ(record.extra.at("module"), "beast");
    EXPECT_EQ(record.location.line, 88);
    EXPECT_EQ(record.location.function, "void on_request()");

    const auto plain = format_record(record, "{message}", false);
    EXPECT_EQ(plain, "beast | 127.0.0.1 - \"GET /api/x?<red>=1 HTTP/1.1\" 200\n");
    const auto colored = format_record(record, "{message}", true);
    EXPECT_EQ(colored, "\x1b[35mbeast\x1b[0m | 127.0.0.1 - \"GET /api/x?<red>=1 HTTP/1.1\" 200\n");
}

TEST_F(ServerBridgeTest, ServerLoggerAppliesConfiguredThresholdAndAttachesExceptions) {
    const ServerLogger error_log(SERVER_ERROR_LOGGER);
    error_log.debug("not forwarded: the server loggers stop at INFO");
    error_log.info("Started server process");
    try {
        throw std::runtime_error("handler failed");
    } catch (...) {
        error_log.exception("Exception in request handler");
    }
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(format_record(records[0], "{message}", false), "beast | Started server process\n");
    EXPECT_TRUE(records[0].location.file_path.ends_with("server_bridge_test.cpp"));
    EXPECT_EQ(records[1].level, LogLevel::ERROR);
    ASSERT_TRUE(records[1].exception);
    EXPECT_NE(format_record(records[1], "{message}", false).find("std::runtime_error: handler failed\n"),
              std::string::npos);
}

TEST(LoggingConfig, RoutesBothServerLoggersToTheBridgeAtInfo) {
    EXPECT_EQ(LOGGING_CONFIG.version, 1);
    EXPECT_FALSE(LOGGING_CONFIG.disable_existing_loggers);
    EXPECT_EQ(LOGGING_CONFIG.handlers, std::vector<std::string>{"default"});
    ASSERT_EQ(LOGGING_CONFIG.loggers.size(), 2U);
    for (const auto& entry : LOGGING_CONFIG.loggers) {
        EXPECT_TRUE(entry.name.starts_with(std::string(SERVER_NAME) + ".")) << entry.name;
        EXPECT_EQ(entry.handlers, std::vector<std::string>{"default"});
        EXPECT_EQ(entry.level, LogLevel::INFO);
    }
    EXPECT_EQ(LOGGING_CONFIG.threshold_for(SERVER_ACCESS_LOGGER), 20);
}

} // namespace
} // namespace gemsight::logging
