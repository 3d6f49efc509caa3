// Whole scans against a game that answers at every pace a player's machine shows, from quick to
// over a second, uneven, with torn panel frames, another essence selected at the start, and three
// window sizes: no essence ever gets a click the settings would not give it, what is left untouched
// is exactly what was reported skipped, and almost nothing is missed.
#include "scanner/scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "scan_truth.hpp"
#include "sim/host/display_lag.hpp"
#include "sim/model/game_layout.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace gemsight::testing {
namespace {

struct SlowGameCase {
    int min_ms = 0;
    int max_ms = 0;
    bool fast_scan = false;
    std::optional<int> initial_select; // absent: the first essence
    core::Size size{1920, 1080};
    double torn_frames = 0.0;
    double other_faults = 0.0; // banners, lost clicks and late panels, each at this share
    int count = 40;
    std::uint64_t seed = 1;
};

std::string name_of(const ::testing::TestParamInfo<SlowGameCase>& info) {
    const SlowGameCase& c = info.param;
    return fmt::format("L{}to{}_{}_sel{}_{}x{}{}{}", c.min_ms, c.max_ms, c.fast_scan ? "fast" : "fixed",
                       c.initial_select ? std::to_string(*c.initial_select) : std::string("0"), c.size.width,
                       c.size.height, c.torn_frames > 0 ? "_torn" : "", c.other_faults > 0 ? "_faults" : "");
}

class SlowGame : public ::testing::TestWithParam<SlowGameCase> {};

TEST_P(SlowGame, NoWrongClickAndEveryUntouchedEssenceIsReportedSkipped) {
    const SlowGameCase& c = GetParam();
    settings::UserSetting setting;
    setting.fast_scan = c.fast_scan;
    tool::SimSessionOptions options{.resolution = c.size,
                                    .seed = c.seed,
                                    .count = c.count,
                                    .user_setting = setting,
                                    .latency = sim::Latency{.min_ms = c.min_ms, .max_ms = c.max_ms}};
    options.initial_select = c.initial_select;
    options.faults.torn_frames = c.torn_frames;
    options.faults.toast = c.other_faults;
    options.faults.drop_clicks = c.other_faults;
    options.faults.late_panel = c.other_faults;
    options.faults.seed = c.seed;
    const ScanResult scan = run_scan(options);

    expect_no_wrong_click(scan);
    // Essences the settings would change but the scan left as they were: each must have been reported
    // as skipped, and they stay rare.
    int missed = 0;
    for (std::size_t i = 0; i < scan.initial.size(); ++i) {
        const bool wanted_change = !(scan.expected.inventory[i] == scan.initial[i]);
        if (wanted_change && scan.final_inventory[i] == scan.initial[i]) {
            ++missed;
        }
    }
    int skipped_events = 0;
    for (const auto& event : scan.events) {
        if (event.quality == "skip" && event.skip_reason != "non_five_star") {
            ++skipped_events;
            EXPECT_TRUE(event.actions.empty()) << "a skipped essence gets no click";
        }
    }
    EXPECT_EQ(skipped_events, scan.skipped);
    // Every essence judged on the first page was read at its own position: a reading of the essence
    // before it (a half-drawn or late panel) is wrong even when no click happens to follow.
    const int columns = sim::GameLayout(c.size).columns();
    for (const auto& event : scan.events) {
        if (event.page != 1 || event.quality == "skip") {
            continue;
        }
        const auto index = static_cast<std::size_t>((event.row - 1) * columns + (event.column - 1));
        ASSERT_LT(index, scan.initial.size());
        const sim::Essence& truth = scan.initial[index];
        EXPECT_EQ(event.stats,
                  (std::array<std::optional<std::string>, 3>{truth.stats[0], truth.stats[1], truth.stats[2]}))
            << "row " << event.row << " column " << event.column;
        EXPECT_EQ(event.levels, truth.levels) << "row " << event.row << " column " << event.column;
    }
    if (scan.end_reason == core::TaskEndReason::completed) {
        // A scan that stopped on a lost button click never reached the essences after it.
        EXPECT_LE(missed, scan.skipped) << "an untouched essence that needed a change was not reported";
    }
    if (c.other_faults == 0.0) {
        EXPECT_EQ(scan.end_reason, core::TaskEndReason::completed);
        EXPECT_LE(missed * 50, c.count) << "at most 2 % missed";
    } else {
        EXPECT_TRUE(scan.end_reason == core::TaskEndReason::completed ||
                    scan.end_reason == core::TaskEndReason::click_unverified);
    }
    if (HasFailure()) {
        for (const auto& line : scan.log) {
            if (line.find("[PanelSettleWaits]") != std::string::npos &&
                line.find("settled") == std::string::npos) {
                ADD_FAILURE() << line;
            }
        }
    }
}

std::vector<SlowGameCase> slow_game_cases() {
    const std::vector<std::pair<int, int>> latencies{{30, 120},  {200, 350},   {285, 315}, {560, 640},
                                                     {650, 850}, {1000, 1200}, {100, 900}};
    const std::vector<core::Size> sizes{{1920, 1080}, {2560, 1440}, {1600, 900}};
    std::vector<SlowGameCase> cases;
    std::uint64_t seed = 41;
    std::size_t rotation = 0;
    for (const auto& [min_ms, max_ms] : latencies) {
        // Fast and fixed waits, the first essence selected at the start and another one, torn frames
        // or not; the window size rotates so every latency meets every size across the table.
        for (const bool fast : {true, false}) {
            SlowGameCase c;
            c.min_ms = min_ms;
            c.max_ms = max_ms;
            c.fast_scan = fast;
            c.initial_select = fast ? std::nullopt : std::optional<int>(3);
            c.size = sizes[rotation++ % sizes.size()];
            c.torn_frames = fast ? 0.3 : 0.0;
            c.seed = seed++;
            cases.push_back(c);
        }
    }
    // The other faults on top, at a slow and an uneven pace.
    cases.push_back({.min_ms = 650,
                     .max_ms = 850,
                     .fast_scan = true,
                     .initial_select = 5,
                     .size = {1920, 1080},
                     .torn_frames = 0.2,
                     .other_faults = 0.05,
                     .seed = seed++});
    cases.push_back({.min_ms = 100,
                     .max_ms = 900,
                     .fast_scan = false,
                     .size = {2560, 1440},
                     .torn_frames = 0.2,
                     .other_faults = 0.05,
                     .seed = seed++});
    // Two pages: the first cell of the second page after a drag.
    cases.push_back({.min_ms = 285,
                     .max_ms = 315,
                     .fast_scan = true,
                     .initial_select = 7,
                     .size = {1920, 1080},
                     .torn_frames = 0.3,
                     .count = 70,
                     .seed = seed++});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(PacesSizesAndFaults, SlowGame, ::testing::ValuesIn(slow_game_cases()), name_of);

} // namespace
} // namespace gemsight::testing
