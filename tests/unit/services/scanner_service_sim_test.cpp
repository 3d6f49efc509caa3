// The task service over the real grid engines and the simulated game: live counts, counts kept at a
// stop, final counts of a scan that completed, and the essence events of a whole scan.
#include "services/scanner_service.hpp"

#include "support/task_test_support.hpp"
#include "unit/engines/engine_sim_fixture.hpp"
#include "wait_idle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace gemsight::services {
namespace {

using namespace std::chrono_literals;
using testing::sim_world;

bool wait_idle(const ScannerService& service, const testing::RecordingEventSink& events) {
    return testing::wait_idle(service, events, 120s);
}

class ScannerServiceSim : public ::testing::Test {
protected:
    testing::SettingsDir dir_;
    tool::SimSession session_{sim_world(), {.seed = 21, .count = 60}, dir_.path()};
    std::shared_ptr<NullAudioService> audio_ = std::make_shared<NullAudioService>();
    std::shared_ptr<testing::RecordingEventSink> events_ = std::make_shared<testing::RecordingEventSink>();
    ScannerService service_{audio_, events_};
    test_support::LogWatch log_{logging::LogLevel::DEBUG};

    [[nodiscard]] tool::ExpectedScan expected_after(std::size_t judged) {
        return tool::expected_scan(session_.initial_inventory(), session_.settings().get_user_setting(),
                                   *sim_world().static_game_data, judged);
    }
};

TEST_F(ScannerServiceSim, CountsGrowLiveAndStayAtTheirStopValues) {
    EXPECT_TRUE(service_.get_weapon_essence_counts().empty());
    std::shared_ptr<scanner::ScannerEngine> engine;
    {
        test_support::ClickGate gate(session_.desktop(), 12);
        service_.start_scan([&] { return engine = session_.scanner_engine(); });
        ASSERT_TRUE(gate.wait_held());
        // Mid-scan the service serves the running engine's own counts.
        const auto live = service_.get_weapon_essence_counts();
        EXPECT_EQ(live, engine->get_weapon_essence_counts());
        EXPECT_EQ(live, expected_after(events_->essences().size()).counts);

        // Stop while the click is held: the stop event is set before the engine's next check.
        auto stopped = std::async(std::launch::async, [this] { service_.stop_scan(); });
        ASSERT_TRUE(log_.wait_for("正在停止扫描服务..."));
        gate.release();
        stopped.get();
    }
    const std::size_t judged = events_->essences().size();
    ASSERT_GT(judged, 0U);
    ASSERT_LT(judged, session_.initial_inventory().size());
    const auto at_stop = expected_after(judged).counts;
    EXPECT_EQ(service_.get_weapon_essence_counts(), at_stop);
    EXPECT_EQ(log_.count("基质扫描被中断。"), 1);
    ASSERT_EQ(events_->finished().size(), 1U);
    EXPECT_EQ(events_->finished().at(0).reason, core::TaskEndReason::stopped);
    EXPECT_EQ(events_->finished().at(0).counts, at_stop);

    // A one-shot recognition afterwards leaves the saved counts in place.
    service_.start_scan([&] { return session_.one_time_engine(); });
    ASSERT_TRUE(wait_idle(service_, *events_));
    EXPECT_EQ(service_.get_weapon_essence_counts(), at_stop);
}

TEST_F(ScannerServiceSim, CompletedScanKeepsItsFinalCountsAndItsEventsMatchTheInventory) {
    service_.start_scan([&] { return session_.scanner_engine(); });
    ASSERT_TRUE(wait_idle(service_, *events_));
    const auto expected = expected_after(session_.initial_inventory().size());
    EXPECT_EQ(service_.get_weapon_essence_counts(), expected.counts);
    EXPECT_EQ(session_.inventory(), expected.inventory);

    const auto essences = events_->essences();
    ASSERT_EQ(essences.size(), session_.initial_inventory().size());
    const auto final_inventory = session_.inventory();
    for (std::size_t i = 0; i < essences.size(); ++i) {
        const auto& event = essences[i];
        const auto& before = session_.initial_inventory()[i];
        EXPECT_EQ(event.locked, before.locked) << i;
        EXPECT_EQ(event.deprecated, before.deprecated) << i;
        bool locked = event.locked;
        bool deprecated = event.deprecated;
        for (const auto& action : event.actions) {
            (action == "lock" ? locked : deprecated) = !(action == "lock" ? locked : deprecated);
        }
        EXPECT_EQ(locked, final_inventory[i].locked) << i;
        EXPECT_EQ(deprecated, final_inventory[i].deprecated) << i;
        for (std::size_t slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(event.stats[slot], before.stats[slot]) << i;
        }
    }
    const auto pages = events_->pages();
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(pages.back().last);
    EXPECT_EQ(pages.size(), 2U); // 60 essences: a full page of 45, then the rest
    const auto finished = events_->finished();
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished[0].task_type, "essence");
    EXPECT_EQ(finished[0].reason, core::TaskEndReason::completed);
    EXPECT_EQ(finished[0].total, expected.total);
    EXPECT_EQ(audio_->disable_count(), 0);
}

// The end of a scan on a game that answers in 200-350 ms, with some essences carrying a stat the
// data set does not know: the task's end event and the counts the service serves carry the skipped
// essences, and the end event the game's pace as measured.
TEST(ScannerServiceSimEnd, TaskFinishedCarriesTheSkippedCountAndTheGamePace) {
    testing::SettingsDir dir;
    tool::SimSession session(sim_world(),
                             {.seed = 23,
                              .count = 45,
                              .latency = sim::Latency{.min_ms = 200, .max_ms = 350},
                              .unknown_stat = 0.15},
                             dir.path());
    auto events = std::make_shared<testing::RecordingEventSink>();
    ScannerService service(nullptr, events);
    service.start_scan([&] { return session.scanner_engine(); });
    ASSERT_TRUE(wait_idle(service, *events));

    // The truth: every essence with a stat the data set does not know is unreadable, so skipped.
    const auto& unknown = sim::unknown_stat_names();
    const auto has_unknown_stat = [&](const sim::Essence& essence) {
        return std::any_of(essence.stats.begin(), essence.stats.end(), [&](const auto& stat) {
            return stat && std::find(unknown.begin(), unknown.end(), *stat) != unknown.end();
        });
    };
    const int expected_skipped = static_cast<int>(std::count_if(
        session.initial_inventory().begin(), session.initial_inventory().end(), has_unknown_stat));
    ASSERT_GT(expected_skipped, 0);

    const auto finished = events->finished();
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished[0].reason, core::TaskEndReason::completed);
    EXPECT_EQ(finished[0].skipped, expected_skipped);
    EXPECT_EQ(service.get_skipped_essence_count(), expected_skipped) << "what the counts endpoint serves";
    EXPECT_EQ(finished[0].total + expected_skipped, 45);

    ASSERT_TRUE(finished[0].pace.has_value());
    const core::GamePaceFigures& pace = *finished[0].pace;
    EXPECT_GE(pace.answers, 45) << "every cell click was answered";
    // No answer before the game's own delay; each within it plus a few frames of drawing and settling.
    EXPECT_GE(pace.fastest_seconds, 0.2);
    EXPECT_LE(pace.fastest_seconds, pace.median_seconds);
    EXPECT_LE(pace.median_seconds, pace.slowest_seconds);
    EXPECT_LE(pace.slowest_seconds, 0.35 + 0.15);
    EXPECT_DOUBLE_EQ(pace.limit_seconds, 2.0) << "four times the slowest, at least 2 s";
}

TEST(ScannerServiceSimWindow, WindowLeavingTheForegroundEndsAsWindowLost) {
    testing::SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 22, .count = 60, .click_activates = false}, dir.path());
    auto events = std::make_shared<testing::RecordingEventSink>();
    ScannerService service(nullptr, events);
    {
        test_support::ClickGate gate(session.desktop(), 3);
        service.start_scan([&] { return session.scanner_engine(); });
        ASSERT_TRUE(gate.wait_held());
        session.game().lose_foreground();
        gate.release();
        ASSERT_TRUE(wait_idle(service, *events));
    }
    ASSERT_EQ(events->finished().size(), 1U);
    EXPECT_EQ(events->finished().at(0).reason, core::TaskEndReason::window_lost);
}

} // namespace
} // namespace gemsight::services
