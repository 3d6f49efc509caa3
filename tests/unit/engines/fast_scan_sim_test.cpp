// Fast scanning against a simulated game that answers clicks late: the adaptive waits leave the
// same inventory and counts as the fixed waits, and both the right ones, however late the answers;
// they end within a few milliseconds of a stop, and change nothing while the setting is off.
#include "scanner/scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "sim/host/display_lag.hpp"
#include "support/sanitizer_build.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

namespace gemsight::testing {
namespace {

struct ScanRun {
    std::vector<sim::Essence> initial;
    std::vector<sim::Essence> inventory;
    scanner::WeaponEssenceCounts counts;
    int total = 0;
    double virtual_seconds = 0.0;
    scanner::AdaptiveWaitStatistics waits;
    std::vector<std::string> log; // DEBUG and up
    std::vector<int> selections;
};

ScanRun run_scan(core::Size size, int count, std::uint64_t seed, std::optional<sim::Latency> latency,
                 bool fast_scan) {
    SettingsDir dir;
    settings::UserSetting setting;
    setting.fast_scan = fast_scan;
    tool::SimSession session(
        sim_world(),
        {.resolution = size, .seed = seed, .count = count, .user_setting = setting, .latency = latency},
        dir.path());
    SelectionRecorder recorder(session);
    tool::ScopedLogCapture capture(logging::LogLevel::DEBUG);
    auto engine = session.scanner_engine();
    core::StopEvent stop_event;
    engine->execute(stop_event);
    ScanRun run;
    run.initial = session.initial_inventory();
    run.inventory = session.inventory();
    run.counts = engine->get_weapon_essence_counts();
    run.total = engine->get_total_essence_count();
    run.virtual_seconds = session.virtual_seconds();
    run.waits = engine->adaptive_wait_statistics();
    run.log = capture.log().texts();
    run.selections = recorder.selections();
    return run;
}

std::vector<int> first_indices(int count) {
    std::vector<int> indices(static_cast<std::size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

int cap_lines(const std::vector<std::string>& log) {
    return count_prefix(log, "[ScreenWaiter] ");
}

// The fixed and the adaptive scan of one game, compared with each other and with the game's truth.
void expect_same_as_fixed(core::Size size, int count, std::uint64_t seed, sim::Latency latency) {
    SCOPED_TRACE(fmt::format("{}x{}, {} essences, seed {}, latency {}-{} ms", size.width, size.height, count,
                             seed, latency.min_ms, latency.max_ms));
    const ScanRun fixed = run_scan(size, count, seed, latency, false);
    const ScanRun fast = run_scan(size, count, seed, latency, true);

    EXPECT_TRUE(fast.inventory == fixed.inventory) << "the same final inventory";
    EXPECT_EQ(fast.counts, fixed.counts);
    EXPECT_EQ(fast.total, fixed.total);
    EXPECT_EQ(fast.selections, first_indices(count)) << "every essence visited once, in order";
    EXPECT_EQ(count_prefix(fast.log, "正在扫描第 "), count);
    EXPECT_EQ(fixed.waits.waits, 0) << "no adaptive wait while the setting is off";
    EXPECT_EQ(cap_lines(fixed.log), 0);
    EXPECT_EQ(cap_lines(fast.log), fast.waits.capped) << "every cap reached is logged at DEBUG";
    EXPECT_LT(fast.virtual_seconds, fixed.virtual_seconds);
    // Both wait for every answer to show, however slow the game: both are right, not merely alike.
    const auto expected = tool::expected_scan(fixed.initial, settings::UserSetting{},
                                              *sim_world().static_game_data, static_cast<std::size_t>(count));
    EXPECT_TRUE(fixed.inventory == expected.inventory);
    EXPECT_EQ(fixed.counts, expected.counts);
    EXPECT_EQ(fixed.total, expected.total);
}

// Over 2,000 essences in all (1,000 + 700 + 320), five pages or more at each size, with the panel
// half drawn for one frame on every change; one size per test so each stays within its time limit.
struct SizeCase {
    core::Size size;
    int count;
    std::uint64_t seed;
};

// ThreadSanitizer runs these scans about ten times slower; a fifth of each inventory still spans
// several pages and drives every wait over the threads.
constexpr int kEssenceDivisor = kThreadSanitizerBuild ? 5 : 1;

class SameAsFixedWaits : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SameAsFixedWaits, SameInventoryAndCountsWithLatency30To120Ms) {
    expect_same_as_fixed(GetParam().size, GetParam().count / kEssenceDivisor, GetParam().seed,
                         {.min_ms = 30, .max_ms = 120});
}

INSTANTIATE_TEST_SUITE_P(FastScanSim, SameAsFixedWaits,
                         ::testing::Values(SizeCase{{1280, 720}, 1000, 31}, SizeCase{{1920, 1080}, 700, 32},
                                           SizeCase{{2560, 1440}, 320, 33}));

TEST(FastScanSim, AnswersSlowerThanTheFixedWaitAreWaitedForAndBothScansAreRight) {
    expect_same_as_fixed({1920, 1080}, 120, 41, {.min_ms = 150, .max_ms = 420});
    expect_same_as_fixed({1280, 720}, 100, 42, {.min_ms = 30, .max_ms = 340});
}

TEST(FastScanSim, AGameThatAnswersAtOnceIsScannedRightWithTwoPollsPerWait) {
    const ScanRun fast = run_scan({1920, 1080}, 60, 5, std::nullopt, true);
    const auto expected =
        tool::expected_scan(fast.initial, settings::UserSetting{}, *sim_world().static_game_data, 60);
    EXPECT_TRUE(fast.inventory == expected.inventory);
    EXPECT_EQ(fast.counts, expected.counts);
    EXPECT_EQ(fast.total, expected.total);
    // The first cell is selected before the scan starts and wears the frame: it is read as it
    // stands, without waiting for a change that never comes; no wait reaches a cap.
    EXPECT_EQ(fast.waits.capped, 0);
    EXPECT_EQ(fast.selections, first_indices(60));
}

TEST(FastScanSim, AStopDuringAnAdaptiveWaitEndsTheScanWithin50Milliseconds) {
    for (const int stop_at_click : {1, 7, 30}) {
        SCOPED_TRACE(stop_at_click);
        SettingsDir dir;
        settings::UserSetting setting;
        setting.fast_scan = true;
        tool::SimSession session(sim_world(),
                                 {.seed = 9, .count = 100, .user_setting = setting, .latency = {{30, 120}}},
                                 dir.path());
        core::StopEvent stop_event;
        int grid_clicks = 0;
        const int hook = session.desktop().add_input_hook([&](const platform::fake::MouseEvent& event) {
            const sim::GameLayout layout(session.game().window().client_size());
            if (event.kind == platform::fake::MouseEventKind::click &&
                layout.to_ui(event.client.x) < layout.panel().x0) {
                ++grid_clicks;
            }
        });
        // The stop arrives 5 ms into the wait after the chosen click, on the virtual clock.
        std::optional<platform::Clock::time_point> click_time;
        std::optional<platform::Clock::time_point> stop_time;
        auto& clock = session.desktop().virtual_clock();
        clock.set_sleep_hook([&](platform::Clock::time_point now) {
            if (grid_clicks == stop_at_click && !click_time) {
                click_time = now;
            }
            if (click_time && !stop_time && now - *click_time >= std::chrono::milliseconds(5)) {
                stop_event.set();
                stop_time = now;
            }
        });
        tool::ScopedLogCapture capture;
        auto engine = session.scanner_engine();
        engine->execute(stop_event);
        clock.set_sleep_hook({});
        session.desktop().remove_input_hook(hook);

        ASSERT_TRUE(stop_time.has_value());
        EXPECT_LE(clock.now() - *stop_time, std::chrono::milliseconds(50));
        EXPECT_EQ(grid_clicks, stop_at_click) << "no cell is clicked after the stop";
        const auto log = capture.log().texts();
        EXPECT_TRUE(contains_line(log, "基质扫描被中断。"));
        EXPECT_TRUE(contains_line(log, "基质扫描完成。"));
        EXPECT_FALSE(session.desktop().left_button_down());
    }
}

} // namespace
} // namespace gemsight::testing
