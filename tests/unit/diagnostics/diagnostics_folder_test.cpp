#include "diagnostics/diagnostics_folder.hpp"

#include "archive/zip.hpp"
#include "diagnostics/bundle_archive.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::diagnostics {
namespace {

namespace fs = std::filesystem;

struct ScratchDir {
    fs::path path = fs::temp_directory_path() /
                    ("gemsight-diag-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ScratchDir() { fs::remove_all(path); }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::chrono::system_clock::time_point local_moment(int year, int month, int day, int hour, int minute,
                                                   int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::set<std::string> names_in(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const archive::ZipLimits LIMITS{.max_entries = 100, .max_entry_bytes = 1 << 20, .max_total_bytes = 1 << 22};

TEST(DiagnosticsFolderTest, NamesCarryTheLocalTimeAndOnlyThatPatternIsABundleName) {
    const auto moment = local_moment(2026, 3, 4, 5, 6, 7);
    EXPECT_EQ(bundle_file_name(moment), "gemsight_diag_20260304_050607.zip");
    EXPECT_EQ(bundle_file_name(moment, 2), "gemsight_diag_20260304_050607_2.zip");
    for (const char* name : {"gemsight_diag_20260304_050607.zip", "gemsight_diag_20260304_050607_12.zip"}) {
        EXPECT_TRUE(is_bundle_file_name(name)) << name;
    }
    for (const char* name :
         {"gemsight_diag_2026034_050607.zip", "gemsight_diag_20260304_050607_0.zip",
          "gemsight_diag_20260304_050607.zip.tmp-1-1", "../gemsight_diag_20260304_050607.zip",
          "gemsight_diag_20260304_050607.ZIP", ""}) {
        EXPECT_FALSE(is_bundle_file_name(name)) << name;
    }
}

// Bundles saved within one second, from several threads at once, each get a name of their own and
// keep their own contents; nothing half-written is left beside them.
TEST(DiagnosticsFolderTest, BundlesOfTheSameSecondGetNamesOfTheirOwn) {
    const ScratchDir scratch;
    DiagnosticsFolder folder(scratch.path / "diagnostics");
    const auto moment = local_moment(2026, 12, 18, 1, 2, 3);
    constexpr int count = 6;
    std::vector<fs::path> paths(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            paths[i] = folder.save(pack_bundle({{"README.txt", "bundle " + std::to_string(i)}}), moment);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> expected{"gemsight_diag_20261218_010203.zip"};
    for (int n = 2; n <= count; ++n) {
        expected.insert("gemsight_diag_20261218_010203_" + std::to_string(n) + ".zip");
    }
    EXPECT_EQ(names_in(folder.directory()), expected);
    for (int i = 0; i < count; ++i) {
        const auto entries = archive::read_zip(read_all(paths[i]), LIMITS);
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries[0].data, "bundle " + std::to_string(i));
    }
}

TEST(DiagnosticsFolderTest, TheFirstSaveRemovesWhatAnInterruptedSaveLeft) {
    const ScratchDir scratch;
    const fs::path directory = scratch.path / "diagnostics";
    fs::create_directories(directory);
    std::ofstream(directory / "gemsight_diag_20261218_010203.zip.tmp-4242-1") << "half";
    std::ofstream(directory / "notes.txt") << "the player's own file";
    DiagnosticsFolder folder(directory);
    const fs::path saved =
        folder.save(pack_bundle({{"README.txt", "x"}}), local_moment(2026, 12, 18, 1, 2, 3));
    EXPECT_EQ(names_in(directory), (std::set<std::string>{"gemsight_diag_20261218_010203.zip", "notes.txt"}));
    EXPECT_EQ(saved.filename(), "gemsight_diag_20261218_010203.zip");
}

} // namespace
} // namespace gemsight::diagnostics
