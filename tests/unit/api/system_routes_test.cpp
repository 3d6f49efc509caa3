#include "api/system_routes.hpp"

#include "logging/log_core.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

TEST(OpenFolderInFileManager, MissingOpenerIsReported) {
    // With an empty PATH the opener cannot be found; the failure must surface, not pass silently.
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_THROW(open_folder_in_file_manager("/tmp"), std::system_error);
    ::setenv("PATH", path.c_str(), 1);
}

// The server ignores SIGPIPE; the opener must not inherit that (nor a blocked signal mask), or a file
// manager writing to a closed pipe would never be stopped by it. A stand-in opener on PATH reports its
// own signal state through a FIFO given as the "directory".
TEST(OpenFolderInFileManager, OpenerStartsWithDefaultSignalHandling) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("gemsight_opener_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "report";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nexec grep -E '^(SigIgn|SigBlk):' /proc/self/status > \"$1\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);

    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t blocked;
    sigset_t previous_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask);

    open_folder_in_file_manager(fifo);

    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    ::setenv("PATH", saved_path.c_str(), 1);

    std::ifstream report(fifo); // blocks until the opener has opened its end
    std::map<std::string, unsigned long long> masks;
    std::string name;
    std::string hex;
    while (report >> name >> hex) {
        masks[name] = std::stoull(hex, nullptr, 16);
    }
    fs::remove_all(dir);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks["SigIgn:"] & (1ULL << (SIGPIPE - 1)), 0u) << "SIGPIPE still ignored";
    EXPECT_EQ(masks["SigBlk:"], 0u);
}

} // namespace
} // namespace gemsight::api
