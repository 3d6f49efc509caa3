#include "diagnostics/log_tail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gemsight::diagnostics {
namespace {

namespace fs = std::filesystem;

struct LogsDir {
    fs::path path =
        fs::temp_directory_path() /
        (std::string("gemsight-logtail-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    LogsDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~LogsDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

TEST(LogTailTest, TheNewestDailyLogIsChosenAndOtherFilesAreIgnored) {
    const LogsDir logs;
    EXPECT_FALSE(newest_log_file(logs.path));
    EXPECT_FALSE(newest_log_file(logs.path / "missing"));
    logs.write("log_2026-12-16.log", "a");
    logs.write("log_2026-12-17.log", "b");
    logs.write("log_2026-12-18.log.bak", "c");
    logs.write("zz_log_2026-12-19.log", "d");
    fs::create_directories(logs.path / "log_2026-12-20.log");
    EXPECT_EQ(newest_log_file(logs.path), logs.path / "log_2026-12-17.log");
}

// Cut at a whole line, also where the cut falls inside a multi-byte character.
TEST(LogTailTest, ALongLogIsCutToItsLastWholeLines) {
    const LogsDir logs;
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "12-18 01:00:00 [INFO] 第 " + std::to_string(i) + " 行\n";
    }
    logs.write("log_2026-12-18.log", text);
    const fs::path file = logs.path / "log_2026-12-18.log";
    for (const std::size_t cap : {std::size_t{100}, std::size_t{101}, std::size_t{102}, std::size_t{333}}) {
        const LogTail tail = read_log_tail(file, cap);
        EXPECT_TRUE(tail.cut);
        EXPECT_EQ(tail.file_bytes, text.size());
        EXPECT_LE(tail.text.size(), cap);
        EXPECT_EQ(text.substr(text.size() - tail.text.size()), tail.text);
        EXPECT_EQ(text[text.size() - tail.text.size() - 1], '\n') << cap;
        EXPECT_NE(tail.text.find("第 99 行\n"), std::string::npos);
    }
    const LogTail whole = read_log_tail(file, text.size());
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.text, text);
    EXPECT_THROW((void)read_log_tail(logs.path / "missing.log", 10), std::system_error);
}

} // namespace
} // namespace gemsight::diagnostics
