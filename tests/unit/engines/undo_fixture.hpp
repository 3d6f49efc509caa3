// Shared set-up for the engine tests of reports and undo: a reports folder per test whose collector
// gets the events of a run as the task service forwards them, and the undo engine of a saved report.
#pragma once

#include "engine_sim_fixture.hpp"
#include "reports/report_collector.hpp"
#include "reports/restore_plan_builder.hpp"
#include "scanner/scanner_engine.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

namespace gemsight::testing {

// A reports folder of its own, removed afterwards, and a collector whose clock moves one second per
// report so every run gets a name of its own.
class ReportsFixture {
public:
    ReportsFixture()
        : dir_(std::filesystem::temp_directory_path() /
               fmt::format("gemsight-reports-test-{}-{}", ::getpid(), ++instances_)),
          store_(std::make_shared<reports::ReportStore>(dir_)),
          collector_(std::make_shared<reports::ReportCollector>(store_, [this] {
              moment_ += std::chrono::seconds(1);
              return moment_;
          })) {}
    ~ReportsFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ReportsFixture(const ReportsFixture&) = delete;
    ReportsFixture& operator=(const ReportsFixture&) = delete;

    // Runs the engine as the task service does, reporting into the collector; returns its report.
    reports::ScanReport run(scanner::ScannerEngine& engine) {
        engine.set_event_sink(collector_);
        collector_->task_started(engine.started_event());
        core::StopEvent stop_event;
        engine.execute(stop_event);
        const scanner::GamePace::Summary pace = engine.game_pace();
        collector_->task_finished({.task_type = std::string(engine.task_type()),
                                   .reason = engine.end_reason(),
                                   .total = engine.get_total_essence_count(),
                                   .skipped = engine.get_skipped_essence_count(),
                                   .counts = engine.get_weapon_essence_counts(),
                                   .pace = core::GamePaceFigures{.answers = pace.answers,
                                                                 .fastest_seconds = pace.fastest_seconds,
                                                                 .median_seconds = pace.median_seconds,
                                                                 .slowest_seconds = pace.slowest_seconds,
                                                                 .limit_seconds = pace.limit_seconds}});
        const auto name = collector_->last_saved();
        EXPECT_TRUE(name.has_value());
        const auto report = store_->load(name.value_or(""));
        EXPECT_TRUE(report.has_value());
        return report.value_or(reports::ScanReport{});
    }

    [[nodiscard]] reports::ReportStore& store() { return *store_; }

private:
    static inline std::atomic<int> instances_{0};
    std::filesystem::path dir_;
    std::shared_ptr<reports::ReportStore> store_;
    std::shared_ptr<reports::ReportCollector> collector_;
    std::chrono::system_clock::time_point moment_ = std::chrono::system_clock::now();
};

// A paged run leaves the list at its bottom; a player starts the next run from the top again, and an
// undo repeats the walk of its report from where the list stands.
inline void scroll_to_top(tool::SimSession& session) {
    session.game().with_game([](sim::NorvaneGame& game) { game.set_scroll_rows(0); });
}

inline std::shared_ptr<scanner::ScannerEngine> undo_engine(tool::SimSession& session,
                                                           const reports::ScanReport& report) {
    scroll_to_top(session);
    auto window_manager = std::make_shared<window::WindowManager>(
        std::shared_ptr<platform::Desktop>(&session.desktop(), [](platform::Desktop*) {}),
        std::vector<std::string>{sim::game_window_title});
    return wiring::build_undo_engine(sim_world().ctx, window_manager,
                                     std::shared_ptr<settings::UserSettingManager>(
                                         &session.settings(), [](settings::UserSettingManager*) {}),
                                     wiring::resolution_profile_for_window(*window_manager),
                                     reports::build_restore_plan(report));
}

} // namespace gemsight::testing
