#include "logging/sinks.hpp"

#include "logging/log_format.hpp"
#include "logging/server_bridge.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace gemsight::logging {
namespace {

namespace fs = std::filesystem;

LogRecord record_with(std::string message, std::string module = {}) {
    LogRecord record;
    record.message = std::move(message);
    if (!module.empty()) {
        record.extra["module"] = std::move(module);
    }
    return record;
}

// Keeps the formatted texts, dropping the server's own records as the UI stream does.
class UiLikeSink : public FormattingSink {
public:
    UiLikeSink() : FormattingSink("{message}", true) {}
    std::vector<std::string> texts;

protected:
    [[nodiscard]] bool accepts(const LogRecord& record) const override {
        const auto it = record.extra.find("module");
        return it == record.extra.end() || it->second != SERVER_NAME;
    }
    void write_text(const std::string& text) override { texts.push_back(text); }
};

TEST(FormattingSink, FilterDropsRecordsBeforeFormatting) {
    UiLikeSink sink;
    sink.write(record_with("kept"));
    sink.write(record_with("dropped", std::string(SERVER_NAME)));
    sink.write(record_with("other module kept", "scanner"));
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"kept\n", "other module kept\n"}));
}

class FileSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory per process: ctest runs the tests of this fixture in parallel processes.
        dir_ = fs::path(::testing::TempDir()) / ("gemsight_file_sink_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FileSinkTest, CreatesMissingDirectoriesAndAppends) {
    const fs::path path = dir_ / "a" / "b" / "log_2025-01-31.log";
    {
        FileSink sink(path, "{message}");
        sink.write(record_with("one"));
    }
    {
        FileSink sink(path, "{message}");
        sink.write(record_with("two"));
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "one\ntwo\n");
}

TEST_F(FileSinkTest, OpenFailureNamesThePath) {
    fs::create_directories(dir_ / "log.log"); // a directory where the file should be
    try {
        FileSink sink(dir_ / "log.log", "{message}");
        FAIL() << "expected the open to fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open log file \"" + (dir_ / "log.log").string() + "\""),
                  std::string::npos)
            << e.what();
    }
}

TEST(DailyLogFilePath, NamedByLocalDate) {
    const auto now = std::chrono::system_clock::now();
    EXPECT_EQ(daily_log_file_path("/var/logs", now),
              fs::path("/var/logs") / ("log_" + format_time("YYYY-MM-DD", now) + ".log"));
}

} // namespace
} // namespace gemsight::logging
