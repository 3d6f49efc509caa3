// The delivery claimer on a game that answers refreshes slowly or unevenly: at every pace, with the
// usual pauses and with none at all (the wait for the refreshed list is then all there is), and with
// the game's torn-frame fault on or off, it stops only on a list the game itself holds with the
// ticket, shown settled, after exactly the refreshes the game needed: it never judges the list from
// before a refresh, never refreshes a list not yet seen, and clicks refresh once per refresh.
#include "delivery/delivery_claimer_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "window/scaling_wrappers.hpp"
#include "window/window_actions_adapter.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace gemsight::testing {
namespace {

struct Pace {
    int min_ms;
    int max_ms;
};

struct ClaimCase {
    Pace pace;
    bool quick_pauses; // no pause after a look or a refresh: only the wait for the refreshed list
    bool torn_frames;
};

// The claimer as production builds it, with the pauses of the case.
std::shared_ptr<delivery::DeliveryClaimerEngine> claimer(tool::SimSession& session, bool quick_pauses,
                                                         std::shared_ptr<services::AudioService> audio) {
    auto window_manager = std::make_shared<window::WindowManager>(
        std::shared_ptr<platform::Desktop>(&session.desktop(), [](platform::Desktop*) {}),
        std::vector<std::string>{sim::game_window_title});
    auto adapter = std::make_shared<window::WindowActionsAdapter>(window_manager);
    const window::ScalingWrappers wrappers = window::create_scaling_wrappers(adapter, adapter);
    const double after_refresh = quick_pauses ? 0.0 : 3.0;
    const double after_look = quick_pauses ? 0.0 : 2.5;
    return std::make_shared<delivery::DeliveryClaimerEngine>(
        wrappers.image_source, wrappers.window_actions,
        wiring::resolution_profile_for_window(*window_manager), sim_world().delivery_scene_recognizer,
        sim_world().delivery_job_reward_recognizer, std::move(audio), after_refresh, after_look);
}

class ClaimerAtPace : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimerAtPace, StopsOnlyOnTheSettledListThatCarriesTheTicket) {
    const ClaimCase& c = GetParam();
    std::uint64_t seed = 40;
    for (const int ticket_after : {1, 3}) {
        ++seed;
        SCOPED_TRACE(fmt::format("ticket after {} refreshes, seed {}", ticket_after, seed));
        SettingsDir dir;
        sim::SimFaults faults;
        faults.torn_frames = c.torn_frames ? 0.5 : 0.0;
        tool::SimSession session(sim_world(),
                                 {.seed = seed,
                                  .count = 0,
                                  .screen = sim::Screen::delivery,
                                  .ticket_after = ticket_after,
                                  .latency = sim::Latency{.min_ms = c.pace.min_ms, .max_ms = c.pace.max_ms},
                                  .faults = faults},
                                 dir.path());
        auto audio = std::make_shared<services::NullAudioService>();
        core::StopEvent stop_event;
        tool::ScopedLogCapture capture;
        claimer(session, c.quick_pauses, audio)->execute(stop_event);
        const auto log = capture.log().texts();

        // The game's truth at the moment the claimer stopped.
        const auto [refreshes, has_ticket, job_clicks] = session.game().with_game([](sim::NorvaneGame& g) {
            return std::tuple(g.delivery().refresh_count(), g.delivery().has_ticket(), g.claims().size());
        });
        const bool settled = !session.game().window().host().next_display_change().has_value();
        int clicks = 0;
        for (const auto& event : session.desktop().input_log()) {
            clicks += event.kind == platform::fake::MouseEventKind::click ? 1 : 0;
        }

        EXPECT_EQ(audio->enable_count(), 1) << "the ticket was found";
        EXPECT_EQ(count_prefix(log, "已找到武陵调度券！抢单成功。"), 1);
        EXPECT_TRUE(has_ticket) << "the list it stopped on carries the ticket";
        EXPECT_TRUE(settled) << "and is the one on screen, with no refresh still on its way";
        EXPECT_EQ(refreshes, ticket_after) << "no list was refreshed away unseen";
        EXPECT_EQ(clicks, refreshes) << "one click per refresh, none blind";
        EXPECT_EQ(job_clicks, 0U) << "the claimer leaves taking the job to the player";
    }
}

std::vector<ClaimCase> claim_cases() {
    const Pace paces[] = {{30, 120},  {200, 350},   {285, 315}, {560, 640},
                          {650, 850}, {1000, 1200}, {100, 900}};
    std::vector<ClaimCase> cases;
    for (const Pace& pace : paces) {
        for (const bool quick : {false, true}) {
            for (const bool torn : {false, true}) {
                cases.push_back({pace, quick, torn});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Paces, ClaimerAtPace, ::testing::ValuesIn(claim_cases()),
                         [](const ::testing::TestParamInfo<ClaimCase>& info) {
                             return fmt::format("{}To{}Ms_{}_{}", info.param.pace.min_ms,
                                                info.param.pace.max_ms,
                                                info.param.quick_pauses ? "NoPauses" : "UsualPauses",
                                                info.param.torn_frames ? "Torn" : "Clean");
                         });

} // namespace
} // namespace gemsight::testing
