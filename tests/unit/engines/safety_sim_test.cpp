// The scanner against a misbehaving simulated game: unknown stats, banners over the panel, clicks the
// game ignores and a panel that lags a frame. Whatever happens, no essence gets a click the game's
// truth would not have given it; what cannot be confirmed is skipped, or the scan stops.
#include "scanner/draggable_scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "scan_truth.hpp"
#include "unit/services/recording_event_sink.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace gemsight::testing {
namespace {

TEST(SafeScan, UnknownStatsAreSkippedAndATreasureStaysLocked) {
    const ScanResult scan = run_scan({.seed = 31, .count = 60, .unknown_stat = 1.0});
    expect_no_wrong_click(scan);
    EXPECT_TRUE(scan.clicks.empty());
    EXPECT_TRUE(scan.final_inventory == scan.initial);
    EXPECT_EQ(scan.skipped, 60);
    EXPECT_EQ(scan.total, 0);
    // Locked essences that a reading blind to the unknown stat would have unlocked stay locked.
    int kept_locked = 0;
    for (std::size_t i = 0; i < scan.initial.size(); ++i) {
        if (scan.initial[i].locked && !scan.expected.inventory[i].locked) {
            EXPECT_TRUE(scan.final_inventory[i].locked);
            ++kept_locked;
        }
    }
    EXPECT_GT(kept_locked, 0);
    ASSERT_EQ(scan.events.size(), 60U);
    for (const auto& event : scan.events) {
        EXPECT_EQ(event.quality, "skip");
        EXPECT_EQ(event.skip_reason, "unreadable");
        EXPECT_TRUE(event.actions.empty());
    }
    EXPECT_EQ(count_prefix(scan.log, "第 1 行第 1 列的基质无法识别："), 1);
    EXPECT_TRUE(contains_line(scan.log, "有 60 个基质无法可靠识别或无法确认已选中，已跳过，未做任何操作。"));
    EXPECT_TRUE(contains_line(scan.log, "共扫描了 0 个基质。"));
}

TEST(SafeScan, UnknownStatWarningNamesTheRowAndTheBestScore) {
    const ScanResult scan = run_scan({.seed = 32, .count = 12, .unknown_stat = 0.5});
    expect_no_wrong_click(scan);
    ASSERT_GT(scan.skipped, 0);
    int warnings = 0;
    for (const auto& line : scan.log) {
        if (line.find("的基质无法识别：第 ") != std::string::npos) {
            EXPECT_NE(line.find("条属性（最佳匹配分数 0."), std::string::npos) << line;
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, scan.skipped);
}

// A seed whose first essence needs a button click under the default settings.
std::uint64_t seed_with_first_essence_to_click() {
    for (std::uint64_t seed = 33;; ++seed) {
        sim::InventoryOptions options;
        options.seed = seed;
        options.count = 1;
        const auto inventory = sim::generate_inventory(*sim_world().sim_data, options);
        const auto expected = tool::expected_scan(inventory, settings::UserSetting{},
                                                  *sim_world().static_game_data, inventory.size());
        if (!(expected.inventory[0] == inventory[0])) {
            return seed;
        }
    }
}

TEST(SafeScan, ALostButtonClickIsNeverClickedAgainAndTheScanStops) {
    // Every click is lost. The first essence held the selection at the start, so its panel is its
    // own; its button click is lost, and instead of a second click (which would undo the first
    // should that one still land) the scan stops.
    const ScanResult scan =
        run_scan({.seed = seed_with_first_essence_to_click(), .count = 30, .faults = {.drop_clicks = 1.0}});
    EXPECT_TRUE(scan.final_inventory == scan.initial);
    EXPECT_EQ(scan.end_reason, core::TaskEndReason::click_unverified);
    ASSERT_EQ(scan.clicks.size(), 1U);
    EXPECT_EQ(scan.clicks[0].essence, 0);
    EXPECT_EQ(count_prefix(scan.log, "无法确认第 1 页第 1 行第 1 列的基质（"), 1);
    EXPECT_EQ(count_prefix(scan.log, "正在扫描第 "), 1);
    EXPECT_FALSE(contains_line(scan.log, "基质扫描完成。"));
    ASSERT_EQ(scan.events.size(), 1U);
    ASSERT_EQ(scan.events[0].clicks.size(), 1U);
    EXPECT_EQ(scan.events[0].clicks[0].verification, "failed");
    EXPECT_EQ(scan.events[0].clicks[0].attempts, 1);
}

TEST(SafeScan, ALatePanelIsWaitedForAndTheScanEndsAsTheTruthAsks) {
    const ScanResult scan = run_scan({.seed = 34, .count = 50, .faults = {.late_panel = 1.0}});
    expect_no_wrong_click(scan);
    EXPECT_TRUE(scan.final_inventory == scan.expected.inventory);
    EXPECT_EQ(scan.skipped, 0);
    EXPECT_EQ(scan.total, scan.expected.total);
    EXPECT_EQ(scan.end_reason, core::TaskEndReason::completed);
    int late = 0;
    for (const auto& event : scan.events) {
        for (const auto& click : event.clicks) {
            EXPECT_TRUE(click.verified.value_or(false));
            late += click.verification == "late" ? 1 : 0;
        }
    }
    EXPECT_GT(late, 0);
}

TEST(SafeScan, LostCellClicksNeverGetThePreviousEssenceJudgedAgain) {
    // Settings that click no button: a lost button click would stop the scan, and this is about the
    // cell clicks only.
    settings::UserSetting keep;
    keep.treasure_action = settings::Action::KEEP;
    keep.trash_action = settings::Action::KEEP;
    const ScanResult scan =
        run_scan({.seed = 35, .count = 60, .user_setting = keep, .faults = {.drop_clicks = 0.3}});
    expect_no_wrong_click(scan);
    // Each judged event on the first page (9 columns at 1080p) read the essence at its own position.
    int judged = 0;
    for (const auto& event : scan.events) {
        if (!event.skip_reason.empty() || event.page != 1) {
            continue;
        }
        ++judged;
        const auto index = static_cast<std::size_t>((event.row - 1) * 9 + (event.column - 1));
        if (index < scan.initial.size()) {
            EXPECT_EQ(event.stats, (std::array<std::optional<std::string>, 3>{scan.initial[index].stats[0],
                                                                              scan.initial[index].stats[1],
                                                                              scan.initial[index].stats[2]}))
                << "row " << event.row << " column " << event.column;
        }
    }
    EXPECT_GT(judged, 3);
}

// Each fault at 5 % and all of them together, at three window sizes: whole scans never click wrong.
class FaultsAtFivePercent : public ::testing::TestWithParam<core::Size> {};

TEST_P(FaultsAtFivePercent, NoEssenceGetsAClickTheTruthWouldNotGive) {
    const core::Size size = GetParam();
    const std::vector<std::pair<std::string, tool::SimSessionOptions>> cases{
        {"unknown stats", {.unknown_stat = 0.05}},
        {"banners", {.faults = {.toast = 0.05}}},
        {"lost clicks", {.faults = {.drop_clicks = 0.05}}},
        {"late panel", {.faults = {.late_panel = 0.05}}},
        {"all four",
         {.unknown_stat = 0.05, .faults = {.toast = 0.05, .drop_clicks = 0.05, .late_panel = 0.05}}},
    };
    std::uint64_t seed = 40;
    for (auto [name, options] : cases) {
        options.resolution = size;
        options.seed = ++seed;
        options.count = 100;
        options.faults.seed = seed;
        SCOPED_TRACE(fmt::format("{} at {}x{}, seed {}", name, size.width, size.height, seed));
        const ScanResult scan = run_scan(options);
        expect_no_wrong_click(scan);
        // Ended by itself, or stopped because a click could not be confirmed.
        EXPECT_TRUE(scan.end_reason == core::TaskEndReason::completed ||
                    scan.end_reason == core::TaskEndReason::click_unverified);
        for (const auto& event : scan.events) {
            if (event.quality == "skip" && !event.skip_reason.empty()) {
                EXPECT_FALSE(event.reason.empty());
            }
        }
    }
}

// The same faults with fast scanning on and a game that answers 30-120 ms late: the adaptive waits
// are the first look of every check, and what they cannot settle falls back to the checks above.
TEST_P(FaultsAtFivePercent, FastScanOnALaggingGameNeverClicksWrongEither) {
    const core::Size size = GetParam();
    settings::UserSetting fast;
    fast.fast_scan = true;
    const sim::Latency latency{.min_ms = 30, .max_ms = 120};
    const std::vector<std::pair<std::string, tool::SimSessionOptions>> cases{
        {"no fault", {.user_setting = fast, .latency = latency}},
        {"all four",
         {.user_setting = fast,
          .latency = latency,
          .unknown_stat = 0.05,
          .faults = {.toast = 0.05, .drop_clicks = 0.05, .late_panel = 0.05}}},
    };
    std::uint64_t seed = 60;
    for (auto [name, options] : cases) {
        options.resolution = size;
        options.seed = ++seed;
        options.count = 100;
        options.faults.seed = seed;
        SCOPED_TRACE(fmt::format("{} at {}x{}, seed {}", name, size.width, size.height, seed));
        const ScanResult scan = run_scan(options);
        expect_no_wrong_click(scan);
        EXPECT_TRUE(scan.end_reason == core::TaskEndReason::completed ||
                    scan.end_reason == core::TaskEndReason::click_unverified);
        if (name == "no fault") {
            EXPECT_TRUE(scan.final_inventory == scan.expected.inventory);
            EXPECT_EQ(scan.skipped, 0);
            EXPECT_EQ(scan.total, scan.expected.total);
            for (const auto& event : scan.events) {
                for (const auto& click : event.clicks) {
                    EXPECT_EQ(click.verification, "verified") << "the adaptive wait itself saw the toggle";
                    EXPECT_EQ(click.attempts, 1);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeWindowSizes, FaultsAtFivePercent,
                         ::testing::Values(core::Size{1920, 1080}, core::Size{2560, 1440},
                                           core::Size{1280, 720}));

} // namespace
} // namespace gemsight::testing
