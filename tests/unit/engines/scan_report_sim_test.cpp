// Previews, scan reports and undo against the simulated game: a preview clicks no button and reports
// exactly what the real scan then does; an undo of a real scan puts the inventory back, and holds back
// where the essence at a position is no longer the one the report saw.
#include "scanner/scanner_engine.hpp"

#include "core/fan_out_event_sink.hpp"
#include "engine_sim_fixture.hpp"
#include "undo_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace gemsight::testing {
namespace {

// What must agree between a preview and the real scan after it: everything but whether the buttons
// were clicked and the states left behind.
std::string decision_of(const core::EssenceEvent& record) {
    std::vector<std::string> stats;
    for (std::size_t i = 0; i < 3; ++i) {
        stats.push_back(fmt::format("{}+{}", record.stats[i].value_or("-"),
                                    record.levels[i] ? std::to_string(*record.levels[i]) : "-"));
    }
    return fmt::format("p{} r{} c{} [{}] {} locked={} deprecated={} {} ({}) weapons=[{}] actions=[{}]",
                       record.page, record.row, record.column, fmt::join(stats, " "), record.rarity,
                       record.locked, record.deprecated, record.quality, record.reason,
                       fmt::join(record.matched_weapons, ","), fmt::join(record.actions, ","));
}

std::vector<std::string> decisions_of(const reports::ScanReport& report) {
    std::vector<std::string> out;
    for (const auto& record : report.records) {
        out.push_back(decision_of(record));
    }
    return out;
}

settings::UserSetting busy_settings(settings::Action trash_action) {
    settings::UserSetting setting;
    setting.treasure_action = settings::Action::LOCK;
    setting.trash_action = trash_action;
    return setting;
}

struct ScanCase {
    core::Size size;
    int count;
    std::uint64_t seed;
    settings::Action trash_action;
};

const ScanCase kCases[] = {
    {{1920, 1080}, 2 * 45 + 17, 5, settings::Action::DEPRECATE},
    {{2560, 1440}, 30, 6, settings::Action::UNLOCK_AND_UNDEPRECATE},
    {{1920, 1200}, 75, 8, settings::Action::UNLOCK},
};

TEST(Preview, LeavesTheInventoryUntouchedAndReportsWhatTheRealScanThenDoes) {
    for (const ScanCase& scan : kCases) {
        SCOPED_TRACE(fmt::format("{}x{}, {} essences", scan.size.width, scan.size.height, scan.count));
        SettingsDir dir;
        tool::SimSession session(sim_world(),
                                 {.resolution = scan.size,
                                  .seed = scan.seed,
                                  .count = scan.count,
                                  .user_setting = busy_settings(scan.trash_action)},
                                 dir.path());
        ReportsFixture reports;
        SelectionRecorder selections(session);

        auto preview = session.scanner_engine();
        preview->set_scan_options({.dry_run = true});
        tool::ScopedLogCapture capture;
        const reports::ScanReport preview_report = reports.run(*preview);
        EXPECT_TRUE(session.inventory() == session.initial_inventory()) << "a preview clicks no button";
        EXPECT_EQ(static_cast<int>(selections.selections().size()), scan.count) << "but walks every cell";
        EXPECT_TRUE(preview_report.dry_run);
        EXPECT_EQ(preview_report.end_reason, "completed");
        EXPECT_EQ(reports::summarize(preview_report).clicks, 0);
        int decided_clicks = 0;
        for (const auto& record : preview_report.records) {
            decided_clicks += static_cast<int>(record.actions.size());
        }
        EXPECT_EQ(count_prefix(capture.log().texts(), "预览，未点击"), decided_clicks);

        scroll_to_top(session);
        auto real = session.scanner_engine();
        const reports::ScanReport real_report = reports.run(*real);
        const auto expected =
            tool::expected_scan(session.initial_inventory(), session.settings().get_user_setting(),
                                *sim_world().static_game_data, static_cast<std::size_t>(scan.count));
        EXPECT_TRUE(session.inventory() == expected.inventory);
        EXPECT_GT(reports::summarize(real_report).clicks, 0) << "the case must make the real scan click";
        EXPECT_EQ(static_cast<int>(real_report.records.size()), scan.count);
        EXPECT_EQ(decisions_of(preview_report), decisions_of(real_report));
        EXPECT_EQ(preview_report.total, real_report.total);
        EXPECT_EQ(preview_report.counts, real_report.counts);
        for (const auto& record : real_report.records) {
            for (const auto& click : record.clicks) {
                EXPECT_TRUE(click.clicked);
            }
        }
    }
}

TEST(Undo, AfterARealScanRestoresTheInventoryExactly) {
    for (const ScanCase& scan : kCases) {
        SCOPED_TRACE(fmt::format("{}x{}, {} essences", scan.size.width, scan.size.height, scan.count));
        SettingsDir dir;
        tool::SimSession session(sim_world(),
                                 {.resolution = scan.size,
                                  .seed = scan.seed,
                                  .count = scan.count,
                                  .user_setting = busy_settings(scan.trash_action)},
                                 dir.path());
        ReportsFixture reports;
        auto real = session.scanner_engine();
        const reports::ScanReport real_report = reports.run(*real);
        ASSERT_FALSE(session.inventory() == session.initial_inventory()) << "the scan must change something";
        const auto after_scan = session.inventory();

        auto undo = undo_engine(session, real_report);
        const reports::ScanReport undo_report = reports.run(*undo);
        EXPECT_TRUE(session.inventory() == session.initial_inventory());
        EXPECT_EQ(undo_report.task_type, "undo");
        EXPECT_EQ(undo_report.source_report, real_report.name);
        const auto summary = reports::summarize(undo_report);
        EXPECT_EQ(summary.restored, reports::summarize(real_report).changed);
        EXPECT_EQ(summary.skipped, 0);
        EXPECT_EQ(summary.clicks, reports::summarize(real_report).clicks);

        // The undo's own report can be undone in turn: that is the scan's result again.
        auto redo = undo_engine(session, undo_report);
        reports.run(*redo);
        EXPECT_TRUE(session.inventory() == after_scan);
    }
}

sim::Essence changed_stats(const sim::Essence& essence) {
    sim::Essence changed = essence;
    // Another essence in the same slot: its first stat moved to the last row.
    std::rotate(changed.stats.begin(), changed.stats.begin() + 1, changed.stats.end());
    std::rotate(changed.levels.begin(), changed.levels.begin() + 1, changed.levels.end());
    return changed;
}

sim::Essence changed_level(const sim::Essence& essence) {
    sim::Essence changed = essence;
    for (auto& level : changed.levels) {
        if (level) {
            level = *level == 1 ? 2 : 1;
            break;
        }
    }
    return changed;
}

sim::Essence changed_rarity(const sim::Essence& essence) {
    sim::Essence changed = essence;
    changed.rarity = essence.rarity == 5 ? 4 : 5;
    return changed;
}

TEST(Undo, SkipsPositionsWhoseEssenceChangedAndSaysSo) {
    SettingsDir dir;
    tool::SimSession session(
        sim_world(),
        {.seed = 5, .count = 2 * 45 + 17, .user_setting = busy_settings(settings::Action::DEPRECATE)},
        dir.path());
    ReportsFixture reports;
    auto real = session.scanner_engine();
    const reports::ScanReport real_report = reports.run(*real);

    // The scan visits the essences in inventory order, so its i-th record is the essence at index i.
    std::vector<int> changed_indices;
    for (std::size_t i = 0; i < real_report.records.size(); ++i) {
        if (!real_report.records[i].clicks.empty()) {
            changed_indices.push_back(static_cast<int>(i));
        }
    }
    ASSERT_GE(changed_indices.size(), 4U);
    // One on each page, and different kinds of change.
    const std::vector<std::pair<int, sim::Essence (*)(const sim::Essence&)>> changes{
        {changed_indices.front(), changed_stats},
        {changed_indices[changed_indices.size() / 2], changed_level},
        {changed_indices.back(), changed_rarity},
    };
    auto expected = session.initial_inventory();
    for (const auto& [index, change] : changes) {
        const sim::Essence replacement = change(session.inventory()[static_cast<std::size_t>(index)]);
        session.game().with_game([&](sim::NorvaneGame& game) { game.replace_essence(index, replacement); });
        expected[static_cast<std::size_t>(index)] = replacement;
    }

    tool::ScopedLogCapture capture(logging::LogLevel::WARNING);
    auto undo = undo_engine(session, real_report);
    const reports::ScanReport undo_report = reports.run(*undo);
    EXPECT_TRUE(session.inventory() == expected) << "restored everywhere else, untouched where changed";

    std::vector<std::string> skipped;
    for (const auto& record : undo_report.records) {
        if (record.quality == "skip") {
            EXPECT_EQ(record.skip_reason, "changed");
            EXPECT_TRUE(record.clicks.empty());
            EXPECT_NE(record.reason.find("该位置的基质已变化"), std::string::npos) << record.reason;
            skipped.push_back(fmt::format("p{} r{} c{}", record.page, record.row, record.column));
        }
    }
    std::vector<std::string> expected_skipped;
    for (const auto& [index, change] : changes) {
        const auto& record = real_report.records[static_cast<std::size_t>(index)];
        expected_skipped.push_back(fmt::format("p{} r{} c{}", record.page, record.row, record.column));
    }
    EXPECT_EQ(skipped, expected_skipped);
    const auto warnings = capture.log().texts();
    EXPECT_EQ(static_cast<int>(std::count_if(warnings.begin(), warnings.end(),
                                             [](const std::string& line) {
                                                 return line.find("该位置的基质已变化") != std::string::npos;
                                             })),
              3);
    EXPECT_EQ(reports::summarize(undo_report).skipped, 3);
}

TEST(Undo, AStoppedScanIsUndoneAsFarAsItWent) {
    SettingsDir dir;
    tool::SimSession session(
        sim_world(), {.seed = 12, .count = 60, .user_setting = busy_settings(settings::Action::DEPRECATE)},
        dir.path());
    ReportsFixture reports;
    auto real = session.scanner_engine();
    // Stop after twenty cells: the report keeps what was done and says why it ended.
    struct StopAfter final : core::EventSink {
        core::StopEvent* stop = nullptr;
        int left = 20;
        void task_started(const core::TaskStartedEvent&) override {}
        void essence(const core::EssenceEvent&) override {
            if (--left == 0) {
                stop->set();
            }
        }
        void page(const core::PageEvent&) override {}
        void claim_refresh(const core::ClaimRefreshEvent&) override {}
        void task_finished(const core::TaskFinishedEvent&) override {}
    };
    auto stopper = std::make_shared<StopAfter>();
    core::StopEvent stop_event;
    stopper->stop = &stop_event;
    auto store = std::make_shared<reports::ReportStore>(reports.store().directory());
    auto collector = std::make_shared<reports::ReportCollector>(store);
    real->set_event_sink(std::make_shared<core::FanOutEventSink>(
        std::vector<std::shared_ptr<core::EventSink>>{collector, stopper}));
    collector->task_started(real->started_event());
    real->execute(stop_event);
    collector->task_finished({.task_type = "essence", .reason = core::TaskEndReason::stopped});
    const auto stopped_report = store->load(collector->last_saved().value_or(""));
    ASSERT_TRUE(stopped_report.has_value());
    EXPECT_EQ(stopped_report->end_reason, "stopped");
    EXPECT_EQ(stopped_report->records.size(), 20U);

    auto undo = undo_engine(session, *stopped_report);
    reports.run(*undo);
    EXPECT_TRUE(session.inventory() == session.initial_inventory());
}

// With fast scanning on a game that answers late, the scan, its preview and its undo all click
// through the verified path: every button click is confirmed, and the undo puts everything back.
TEST(Undo, FastScanOnALaggingGameIsPreviewedAndUndoneExactly) {
    settings::UserSetting setting = busy_settings(settings::Action::DEPRECATE);
    setting.fast_scan = true;
    SettingsDir dir;
    tool::SimSession session(sim_world(),
                             {.seed = 14,
                              .count = 2 * 45 + 17,
                              .user_setting = setting,
                              .latency = sim::Latency{.min_ms = 30, .max_ms = 120}},
                             dir.path());
    ReportsFixture reports;
    auto preview = session.scanner_engine();
    preview->set_scan_options({.dry_run = true});
    const reports::ScanReport preview_report = reports.run(*preview);
    EXPECT_TRUE(session.inventory() == session.initial_inventory());

    scroll_to_top(session);
    auto real = session.scanner_engine();
    const reports::ScanReport real_report = reports.run(*real);
    const auto expected =
        tool::expected_scan(session.initial_inventory(), setting, *sim_world().static_game_data,
                            session.initial_inventory().size());
    EXPECT_TRUE(session.inventory() == expected.inventory);
    EXPECT_EQ(decisions_of(preview_report), decisions_of(real_report));
    int verified = 0;
    for (const auto& record : real_report.records) {
        for (const auto& click : record.clicks) {
            EXPECT_EQ(click.verified, std::optional<bool>(true));
            ++verified;
        }
    }
    EXPECT_GT(verified, 0);

    auto undo = undo_engine(session, real_report);
    const reports::ScanReport undo_report = reports.run(*undo);
    EXPECT_TRUE(session.inventory() == session.initial_inventory());
    EXPECT_EQ(reports::summarize(undo_report).skipped, 0);
    for (const auto& record : undo_report.records) {
        for (const auto& click : record.clicks) {
            EXPECT_EQ(click.verified, std::optional<bool>(true));
        }
    }
}

} // namespace
} // namespace gemsight::testing
