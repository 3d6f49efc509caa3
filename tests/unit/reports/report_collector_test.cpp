// The collector keeps one report per essence scan or undo and saves it however the run ends; other
// tasks get none, and a folder that cannot be written costs a log line, never the task.
#include "reports/report_collector.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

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
