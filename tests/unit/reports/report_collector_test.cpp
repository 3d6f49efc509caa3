// The collector keeps one report per essence scan or undo and saves it however the run ends; other
// tasks get none, and a folder that cannot be written costs a log line, never the task.
#include "reports/report_collector.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace gemsight::reports {
namespace {

namespace fs = std::filesystem;

class ReportCollectorTest : public ::testing::Test {
protected:
    fs::path dir_ =
        fs::temp_directory_path() / ("gemsight-report-collector-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::shared_ptr<ReportStore> store_ = std::make_shared<ReportStore>(dir_);
    std::chrono::system_clock::time_point moment_ = std::chrono::system_clock::now();
    ReportCollector collector_{store_, [this] { return moment_ += std::chrono::seconds(1); }};

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static core::EssenceEvent cell(int column) {
        core::EssenceEvent event;
        event.column = column;
        event.quality = "trash";
        return event;
    }
};

TEST_F(ReportCollectorTest, SavesTheRunHoweverItEnds) {
    for (const core::TaskEndReason reason : {core::TaskEndReason::completed, core::TaskEndReason::stopped,
                                             core::TaskEndReason::window_lost, core::TaskEndReason::error}) {
        collector_.task_started({.task_type = "essence", .dry_run = reason == core::TaskEndReason::stopped});
        collector_.essence(cell(1));
        collector_.essence(cell(2));
        collector_.task_finished(
            {.task_type = "essence", .reason = reason, .total = 2, .counts = {{"w", 1}}});
        const auto name = collector_.last_saved();
        ASSERT_TRUE(name.has_value());
        const auto report = store_->load(*name);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->end_reason, core::to_string(reason));
        EXPECT_EQ(report->dry_run, reason == core::TaskEndReason::stopped);
        EXPECT_EQ(report->records.size(), 2U);
        EXPECT_EQ(report->total, 2);
        EXPECT_FALSE(report->finished_at.empty());
    }
    EXPECT_EQ(store_->list().size(), 4U);
}

TEST_F(ReportCollectorTest, AnUndoNamesItsSourceAndOtherTasksGetNoReport) {
    collector_.task_started({.task_type = "delivery_claim"});
    collector_.essence(cell(1));
    collector_.task_finished({.task_type = "delivery_claim"});
    collector_.task_started({.task_type = "recognize_once"});
    collector_.task_finished({.task_type = "recognize_once"});
    EXPECT_FALSE(collector_.last_saved().has_value());

    collector_.task_started({.task_type = "undo", .source_report = "scan_20261215_100000"});
    collector_.task_finished({.task_type = "undo"});
    const auto report = store_->load(collector_.last_saved().value_or(""));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->task_type, "undo");
    EXPECT_EQ(report->source_report, "scan_20261215_100000");
}

TEST_F(ReportCollectorTest, TheGamePaceGoesIntoTheReportAfterTheRecordsAndOlderReportsStillLoad) {
    collector_.task_started({.task_type = "essence"});
    collector_.essence(cell(1));
    const core::GamePaceFigures pace{.answers = 7,
                                     .fastest_seconds = 0.25,
                                     .median_seconds = 0.5,
                                     .slowest_seconds = 1.25,
                                     .limit_seconds = 5.0};
    collector_.task_finished({.task_type = "essence", .total = 1, .pace = pace});
    const auto report = store_->load(collector_.last_saved().value_or(""));
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(report->pace.has_value());
    EXPECT_EQ(report->pace->answers, 7);
    EXPECT_DOUBLE_EQ(report->pace->median_seconds, 0.5);
    EXPECT_DOUBLE_EQ(report->pace->slowest_seconds, 1.25);
    EXPECT_DOUBLE_EQ(report->pace->limit_seconds, 5.0);

    // Added last: the keys before it keep their order.
    const nlohmann::ordered_json json = to_json(*report);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "task_type", "dry_run", "source_report", "started_at",
                                              "finished_at", "end_reason", "total", "counts", "summary",
                                              "records", "game_pace"}));
    EXPECT_DOUBLE_EQ(json["game_pace"]["fastest_seconds"].get<double>(), 0.25);

    // A report written before the pace was kept has none, and reads as such.
    nlohmann::json older = json;
    older.erase("game_pace");
    EXPECT_FALSE(scan_report_from_json(older).pace.has_value());
    // A run without figures (another task's sink, say) writes null.
    collector_.task_started({.task_type = "essence"});
    collector_.task_finished({.task_type = "essence"});
    const auto without = store_->load(collector_.last_saved().value_or(""));
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->pace.has_value());
    EXPECT_TRUE(to_json(*without)["game_pace"].is_null());
}

TEST_F(ReportCollectorTest, AnUnwritableFolderIsLoggedNotThrown) {
    fs::create_directories(dir_.parent_path());
    std::ofstream(dir_) << "a file where the folder should be";
    collector_.task_started({.task_type = "essence"});
    EXPECT_NO_THROW(collector_.task_finished({.task_type = "essence"}));
    EXPECT_FALSE(collector_.last_saved().has_value());
    // The next run saves again once the folder can be made.
    fs::remove(dir_);
    collector_.task_started({.task_type = "essence"});
    collector_.task_finished({.task_type = "essence"});
    EXPECT_TRUE(collector_.last_saved().has_value());
}

} // namespace
} // namespace gemsight::reports
