#include "services/log_service.hpp"

#include "logging/log_core.hpp"
#include "logging/logger.hpp"
#include "logging/server_bridge.hpp"
#include "services/event_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace gemsight::services {
namespace {

using namespace std::chrono_literals;

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(LogService, SinkQueuesColouredConsoleLinesAboveTheThresholdWithoutTheServersOwnRecords) {
    logging::remove_default_sink();
    LogService service;
    config::ServerConfig config;
    config.log_level = "INFO";
    {
        auto scope = service.scope(config);
        const auto& log = logging::logger();
        log.info("kept record");
        log.debug("debug record");
        log.bind("module", std::string(logging::SERVER_NAME)).info("server record");
        log.bind("module", "scanner").info("module record");
        log.opt({.colors = true}).warning("<red>red</> word");
        ASSERT_TRUE(service.broadcaster().wait_until_idle(10s));
    }
    const auto history = service.broadcaster().history();
    EXPECT_TRUE(contains(history, "kept record"));
    EXPECT_TRUE(contains(history, "module record"));
    EXPECT_FALSE(contains(history, "debug record"));
    EXPECT_FALSE(contains(history, "server record"));
    EXPECT_TRUE(contains(history, "\x1b[31mred\x1b[0m")) << "markup of a colour-enabled message";
    for (const auto& line : history) {
        EXPECT_EQ(line.rfind("\x1b[32m", 0), 0u) << "green time stamp first: " << line;
        EXPECT_EQ(line.back(), '\n');
    }
    // Leaving the scope removed the sink: nothing is queued any more.
    logging::logger().info("after the scope");
    EXPECT_FALSE(service.broadcaster().running());
    EXPECT_FALSE(contains(service.broadcaster().history(), "after the scope"));
}

TEST(LogService, RecordWithAnExceptionCarriesItsTrace) {
    logging::remove_default_sink();
    LogService service;
    {
        auto scope = service.scope(logging::LogLevel::INFO);
        try {
            throw std::runtime_error("the cause");
        } catch (...) {
            logging::logger().exception("failed");
        }
        ASSERT_TRUE(service.broadcaster().wait_until_idle(10s));
    }
    const auto history = service.broadcaster().history();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find("failed"), std::string::npos);
    EXPECT_NE(history.back().find("the cause"), std::string::npos);
}

TEST(EventService, PublishAddsTheLineBreakAndDropsEventsWhileClosed) {
    EventService service;
    service.publish(R"({"type":"early"})");
    {
        auto scope = service.scope();
        service.publish(R"({"type":"a"})");
        service.publish("{\"type\":\"b\"}\n");
        ASSERT_TRUE(service.broadcaster().wait_until_idle(10s));
    }
    service.publish(R"({"type":"late"})");
    EXPECT_EQ(service.broadcaster().history(),
              (std::vector<std::string>{"{\"type\":\"a\"}\n", "{\"type\":\"b\"}\n"}));
}

} // namespace
} // namespace gemsight::services
