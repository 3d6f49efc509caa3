// The reports folder: only report names reach it, two runs in one second keep both reports, the list
// is newest first and leaves out what is not a readable report, and the JSON form reads back whole.
#include "reports/report_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace gemsight::reports {
namespace {

namespace fs = std::filesystem;

class ReportStoreTest : public ::testing::Test {
protected:
    fs::path dir_ =
        fs::temp_directory_path() / ("gemsight-report-store-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ReportStore store_{dir_};

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static ScanReport sample(const std::string& name) {
        ScanReport report{.name = name,
                          .task_type = "essence",
                          .started_at = "2026-12-15 10:00:00",
                          .finished_at = "2026-12-15 10:01:00",
                          .end_reason = "stopped",
                          .total = 1,
                          .counts = {{"wpn_a", 1}}};
        core::EssenceEvent record;
        record.page = 2;
        record.row = 3;
        record.column = 4;
        record.stats = {std::string("attr_vigor"), std::nullopt, std::string("skill_tide")};
        record.levels = {2, std::nullopt, 1};
        record.rarity = "5";
        record.deprecated = true;
        record.quality = "treasure";
        record.reason = "这个基质是宝藏，它完美契合武器\"霜刃\", 真的";
        record.matched_weapons = {"wpn_a"};
        record.high_level = true;
        record.clicks = {{.button = "lock", .clicked = true, .verified = true},
                         {.button = "deprecate", .clicked = true}};
        record.actions = {"lock", "deprecate"};
        record.locked_after = true;
        record.deprecated_after = false;
        report.records.push_back(record);
        core::EssenceEvent uncertain;
        uncertain.quality = "skip";
        uncertain.skip_reason = "uncertain_state";
        uncertain.lock_known = false;
        report.records.push_back(uncertain);
        return report;
    }
};

TEST(ReportName, OnlyTheReportPatternIsAName) {
    const std::pair<const char*, bool> cases[] = {
        {"scan_20261215_100000", true},
        {"scan_20261215_100000_2", true},
        {"scan_20261215_100000_17", true},
        {"scan_20261215_100000_0", false},
        {"scan_20261215_100000_", false},
        {"scan_20261215_10000", false},
        {"scan_20261215_100000.json", false},
        {"../scan_20261215_100000", false},
        {"scan_20261215_100000/..", false},
        {"scan_20261215_100000\n", false},
        {"SCAN_20261215_100000", false},
        {"", false},
        {"config", false},
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(is_report_name(name), valid) << '"' << name << '"';
    }
}

TEST_F(ReportStoreTest, SavesBothFormsAndReadsTheJsonBackWhole) {
    const ScanReport report = sample("scan_20261215_100000");
    EXPECT_EQ(store_.save(report), "scan_20261215_100000");
    const auto loaded = store_.load("scan_20261215_100000");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(to_json(*loaded), to_json(report));
    ASSERT_EQ(loaded->records.size(), 2U);
    EXPECT_FALSE(loaded->records[1].lock_known);
    EXPECT_EQ(loaded->records[0].clicks[0].verified, std::optional<bool>(true));
    EXPECT_EQ(loaded->records[0].clicks[1].verified, std::nullopt);

    const auto csv_path = store_.csv_path("scan_20261215_100000");
    ASSERT_TRUE(csv_path.has_value());
    std::ifstream in(*csv_path, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF页,行,列,", 0), 0U);
    EXPECT_NE(csv.find("\"这个基质是宝藏，它完美契合武器\"\"霜刃\"\", 真的\""), std::string::npos)
        << "quotes doubled, the field quoted for its comma";
    EXPECT_NE(csv.find("锁定按钮（已验证） 弃用按钮"), std::string::npos);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
}

TEST_F(ReportStoreTest, RunsWithinOneSecondKeepEveryReportAndListNewestFirst) {
    EXPECT_EQ(store_.save(sample("scan_20261215_100000")), "scan_20261215_100000");
    EXPECT_EQ(store_.save(sample("scan_20261215_100000")), "scan_20261215_100000_2");
    EXPECT_EQ(store_.save(sample("scan_20261215_100000")), "scan_20261215_100000_3");
    EXPECT_EQ(store_.save(sample("scan_20261214_235959")), "scan_20261214_235959");
    // Not reports: a foreign file, a broken report and a file with a report's name but another
    // extension.
    std::ofstream(dir_ / "notes.json") << "{}";
    std::ofstream(dir_ / "scan_20261216_000000.json") << "{\"name\": ";
    std::ofstream(dir_ / "scan_20261217_000000.txt") << "{}";

    std::vector<std::string> names;
    for (const auto& entry : store_.list()) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"scan_20261215_100000_3", "scan_20261215_100000_2",
                                               "scan_20261215_100000", "scan_20261214_235959"}));
    EXPECT_EQ(store_.list().front().summary.changed, 1);
    EXPECT_FALSE(store_.load("scan_20261216_000000").has_value());
    EXPECT_FALSE(store_.load("notes").has_value());
    EXPECT_FALSE(store_.load("../" + dir_.filename().string() + "/scan_20261215_100000").has_value());
}

// A crash in the middle of a save leaves a temporary file behind (".part" from the earlier writer,
// ".tmp-{pid}-{n}" from the atomic one), and one in a delete a file moved aside (".deleting"); the
// store clears them when it starts, and nothing else.
TEST_F(ReportStoreTest, StaleTemporariesAreRemovedAtStartAndSavesLeaveNone) {
    store_.save(sample("scan_20261215_090000"));
    const std::vector<std::string> stale{"scan_20261215_100000.json.part", "scan_20261215_100000.csv.part",
                                         "scan_20261215_110000.json.tmp-4242-7",
                                         "scan_20261215_110000.csv.tmp-4242",
                                         "scan_20261215_120000.json.deleting"};
    const std::vector<std::string> kept{"scan_20261215_090000.json", "scan_20261215_090000.csv", "notes.txt",
                                        "scan.tmp-x", ".part"};
    for (const auto& name : stale) {
        std::ofstream(dir_ / name) << "{\"name\": \"scan_2026";
    }
    std::ofstream(dir_ / "notes.txt") << "mine";
    std::ofstream(dir_ / "scan.tmp-x") << "mine";
    std::ofstream(dir_ / ".part") << "mine";

    const ReportStore restarted(dir_);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    ASSERT_EQ(restarted.list().size(), 1U);
}

// A delete takes both files or neither: when the CSV file cannot be moved aside, the JSON file is put
// back and the report stays listed and readable; nothing but report names reaches the folder.
TEST_F(ReportStoreTest, ADeleteTakesBothFilesOrNeither) {
    store_.save(sample("scan_20261215_100000"));
    store_.save(sample("scan_20261215_110000"));
    const auto files_left = [this] {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        return left;
    };

    const auto deleted = store_.remove("scan_20261215_100000");
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(*deleted, (std::vector<std::string>{"scan_20261215_100000.json", "scan_20261215_100000.csv"}));
    EXPECT_EQ(files_left(),
              (std::vector<std::string>{"scan_20261215_110000.csv", "scan_20261215_110000.json"}));
    EXPECT_FALSE(store_.remove("scan_20261215_100000").has_value()) << "already gone";
    EXPECT_FALSE(store_.remove("../scan_20261215_110000").has_value());
    EXPECT_FALSE(store_.remove("scan_20261215_110000.json").has_value());

    // Something in the way of the CSV file's move: a folder under the name it is moved to.
    fs::create_directories(dir_ / "scan_20261215_110000.csv.deleting" / "inside");
    EXPECT_THROW((void)store_.remove("scan_20261215_110000"), fs::filesystem_error);
    EXPECT_EQ(files_left(),
              (std::vector<std::string>{"scan_20261215_110000.csv", "scan_20261215_110000.csv.deleting",
                                        "scan_20261215_110000.json"}));
    ASSERT_EQ(store_.list().size(), 1U);
    EXPECT_TRUE(store_.load("scan_20261215_110000").has_value());

    // A report whose CSV file is already gone is deleted with its JSON file alone.
    fs::remove_all(dir_ / "scan_20261215_110000.csv.deleting");
    fs::remove(dir_ / "scan_20261215_110000.csv");
    EXPECT_EQ(store_.remove("scan_20261215_110000"), std::vector<std::string>{"scan_20261215_110000.json"});
    EXPECT_TRUE(files_left().empty());
}

TEST_F(ReportStoreTest, AnEmptyFolderListsNothing) {
    EXPECT_TRUE(store_.list().empty());
    EXPECT_FALSE(store_.csv_path("scan_20261215_100000").has_value());
}

} // namespace
} // namespace gemsight::reports
