#include "api/system_routes.hpp"

#include "logging/log_core.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gemsight::api {
namespace {

using server::Method;
using server::Request;
using server::Response;

Response call(const server::Router& routes, Method method, std::string_view path) {
    const auto match = routes.match(method, path);
    EXPECT_EQ(match.kind, server::RouteMatch::Kind::found) << path;
    return match.route->handler(Request{});
}

class LogCapture {
public:
    LogCapture() : id_(logging::log_core().add_sink(sink_, logging::LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    std::vector<logging::LogRecord> records() const { return sink_->records(); }

private:
    std::shared_ptr<logging::testing_support::CapturingSink> sink_ =
        std::make_shared<logging::testing_support::CapturingSink>();
    logging::SinkId id_;
};

TEST(SystemRoutes, VersionIsJsonStringOrNull) {
    const auto with = make_system_routes({.version = [] { return std::optional<std::string>("2.0.1"); }});
    EXPECT_EQ(call(with, Method::GET, "/version").body, R"("2.0.1")");
    const auto without = make_system_routes({.version = [] { return std::optional<std::string>(); }});
    const Response absent = call(without, Method::GET, "/version");
    EXPECT_EQ(absent.status, 200);
    EXPECT_EQ(absent.body, "null");
}

TEST(SystemRoutes, ExitRunsOffTheIoThreadAndAnswersNull) {
    int exits = 0;
    const auto routes = make_system_routes({.exit_application = [&] { ++exits; }});
    const auto match = routes.match(Method::POST, "/exit");
    ASSERT_EQ(match.kind, server::RouteMatch::Kind::found);
    EXPECT_EQ(match.route->options.execution, server::Execution::worker_pool);
    EXPECT_EQ(match.route->handler(Request{}).body, "null");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(routes.match(Method::GET, "/exit").kind, server::RouteMatch::Kind::method_not_allowed);
}

TEST(SystemRoutes, OpenLogsFolderLogsSuccessOrFailure) {
    std::filesystem::path opened;
    const auto routes = make_system_routes({
        .logs_dir = [] { return std::filesystem::path("/var/gemsight/logs"); },
        .open_folder = [&](const std::filesystem::path& path) { opened = path; },
    });
    {
        LogCapture capture;
        EXPECT_EQ(call(routes, Method::POST, "/open_logs_folder").body, "null");
        EXPECT_EQ(opened, "/var/gemsight/logs");
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, "已打开日志目录：/var/gemsight/logs");
        EXPECT_EQ(records[0].level, logging::LogLevel::INFO);
    }
    const auto failing = make_system_routes({
        .logs_dir = [] { return std::filesystem::path("/var/gemsight/logs"); },
        .open_folder = [](const std::filesystem::path&) { throw std::runtime_error("no file manager"); },
    });
    LogCapture capture;
    EXPECT_THROW(call(failing, Method::POST, "/open_logs_folder"), std::runtime_error);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "打开日志目录时出错：no file manager");
    EXPECT_EQ(records[0].level, logging::LogLevel::ERROR);
    EXPECT_TRUE(records[0].exception);
}

} // namespace
} // namespace gemsight::api
