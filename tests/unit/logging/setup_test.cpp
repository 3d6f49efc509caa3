#include "logging/setup.hpp"

#include "logging/logger.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace gemsight::logging {
namespace {

namespace fs = std::filesystem;

std::chrono::system_clock::time_point local_noon(int year, int month, int day) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A pipe as two file descriptors, the read end first.
int open_pipe(int fds[2]) {
#ifdef _WIN32
    return ::_pipe(fds, 4096, _O_BINARY);
#else
    return ::pipe(fds);
#endif
}

std::string read_stream(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        text.append(chunk, n);
    }
    return text;
}

class SetupLoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            fs::path(::testing::TempDir()) /
            ("gemsight_logs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        console_ = std::tmpfile();
        ASSERT_NE(console_, nullptr);
    }
    void TearDown() override {
        for (const auto& id : {setup_.console_sink, setup_.file_sink}) {
            if (id) {
                log_core().remove_sink(*id);
            }
        }
        std::fclose(console_);
        fs::remove_all(dir_);
    }
    LoggingSetup run_setup(LogLevel level, std::FILE* console) {
        setup_ = setup_logging(level, dir_ / "logs",
                               {.console_stream = console, .console_colors = false, .now = day_});
        return setup_;
    }

    fs::path dir_;
    std::FILE* console_ = nullptr;
    std::chrono::system_clock::time_point day_ = local_noon(2025, 1, 31);
    LoggingSetup setup_;
};

TEST_F(SetupLoggingTest, FileTakesEveryLevelConsoleOnlyItsThreshold) {
    const auto setup = run_setup(LogLevel::INFO, console_);
    EXPECT_FALSE(remove_default_sink()) << "set-up removes the default sink";
    ASSERT_TRUE(setup.console_sink && setup.file_sink);
    EXPECT_EQ(setup.log_file, dir_ / "logs" / "log_2025-01-31.log");

    const auto& log = logger();
    log.debug("debug only in the file");
    log.opt({.colors = true}).success("这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。");
    log.info("plain keeps <dim>tags</>");

    const std::string file = read_all(setup.log_file);
    const std::string console = read_stream(console_);
    EXPECT_NE(file.find("[DEBUG] Logger initialized with level: INFO\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[DEBUG] debug only in the file\n"), std::string::npos);
    EXPECT_NE(file.find("[SUCCESS] 这个基质是非无瑕基质，已根据设置跳过处理。\n"), std::string::npos);
    EXPECT_NE(file.find("[INFO] plain keeps <dim>tags</>\n"), std::string::npos);
    EXPECT_EQ(file.find('\x1b'), std::string::npos);

    EXPECT_EQ(console.find("DEBUG"), std::string::npos) << console;
    EXPECT_NE(console.find(" [SUCCESS] 这个基质是非无瑕基质，已根据设置跳过处理。\n"), std::string::npos)
        << console;

    // Every record in the file is two lines: the quoted source location, then time, level, message.
    const std::regex record(
        R"(File "[^"]*setup_test\.cpp", line \d+, in [^\n]+\n)"
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[INFO\] plain keeps <dim>tags</>\n)");
    EXPECT_TRUE(std::regex_search(file, record)) << file;
}

TEST_F(SetupLoggingTest, SecondStartOnTheSameDayAppends) {
    run_setup(LogLevel::INFO, console_);
    logger().info("first run");
    const auto setup = run_setup(LogLevel::DEBUG, console_);
    logger().info("second run");

    const std::string file = read_all(setup.log_file);
    const auto first = file.find("first run");
    const auto second_init = file.find("Logger initialized with level: DEBUG");
    const auto second = file.find("second run");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second_init);
    EXPECT_LT(second_init, second);
    // The second set-up replaced the first one's sinks rather than adding to them.
    EXPECT_EQ(file.find("second run", second + 1), std::string::npos);
}

TEST_F(SetupLoggingTest, WithoutConsoleLogsToTheFileOnly) {
    const auto setup = run_setup(LogLevel::INFO, nullptr);
    EXPECT_FALSE(setup.console_sink);
    ASSERT_TRUE(setup.file_sink);
    logger().warning("file only");
    EXPECT_NE(read_all(setup.log_file).find("[WARNING] file only\n"), std::string::npos);
}

TEST_F(SetupLoggingTest, UnopenableLogFileIsReportedAndLoggingGoesOn) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "logs") << "a file where the directory should be";
    const auto setup = run_setup(LogLevel::INFO, console_);
    EXPECT_FALSE(setup.file_sink);
    ASSERT_TRUE(setup.console_sink);
    logger().info("still logging");
    const std::string console = read_stream(console_);
    EXPECT_NE(console.find("[ERROR] Logging to the console only: Cannot create log directory"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("[INFO] still logging\n"), std::string::npos);
}

TEST_F(SetupLoggingTest, ConsoleWhoseReaderHasGoneDoesNotEndTheProcess) {
    int fds[2];
    ASSERT_EQ(open_pipe(fds), 0);
    std::FILE* pipe_console = fdopen(fds[1], "w");
    ASSERT_NE(pipe_console, nullptr);
    close(fds[0]);
    const auto setup = run_setup(LogLevel::INFO, pipe_console);
    ASSERT_TRUE(setup.console_sink);
    logger().info("nobody reads the console");
    logger().warning("still here");
    EXPECT_NE(read_all(setup.log_file).find("[WARNING] still here\n"), std::string::npos);
    log_core().remove_sink(*setup.console_sink);
    std::fclose(pipe_console);
}

} // namespace
} // namespace gemsight::logging
