// The simulated session's scripted cases: the selection it starts with, a resize after a number of
// clicks, the player's hand on the pointer, and the sim-claim outcome read from the game's own list.
#include "gemsight_tool/sim_session.hpp"

#include "engine_sim_fixture.hpp"
#include "gemsight_tool/sim_claim_run.hpp"

#include <gtest/gtest.h>

namespace gemsight::testing {
namespace {

// A screen point of the game window (its client area starts at the desktop's origin).
core::Point client_point(const sim::GameLayout& layout, double x, double y) {
    return {static_cast<int>(std::lround(x * layout.unit())),
            static_cast<int>(std::lround(y * layout.unit()))};
}

core::Point card_point(const sim::GameLayout& layout, int index) {
    return client_point(
        layout, layout.grid_left() + sim::GameLayout::pitch_x * (index % layout.columns()) + 70,
        sim::GameLayout::first_card_y + sim::GameLayout::pitch_y * (index / layout.columns()) + 70);
}

std::optional<int> selected(tool::SimSession& session) {
    return session.game().with_game([](sim::NorvaneGame& g) { return g.selected(); });
}

TEST(SimSessionOptions, TheRunStartsWithTheChosenSelection) {
    const struct {
        int count;
        std::optional<int> initial_select;
        std::optional<int> expected;
    } cases[] = {{60, std::nullopt, 0},
                 {60, 17, 17},
                 {60, 59, 59},
                 {60, -1, std::nullopt},
                 {0, std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.initial_select.value_or(-99));
        SettingsDir dir;
        tool::SimSession session(sim_world(), {.count = c.count, .initial_select = c.initial_select},
                                 dir.path());
        EXPECT_EQ(selected(session), c.expected);
    }
    for (const int bad : {60, 61, -2}) {
        SettingsDir dir;
        EXPECT_THROW(tool::SimSession(sim_world(), {.count = 60, .initial_select = bad}, dir.path()),
                     std::invalid_argument)
            << bad;
    }
    EXPECT_EQ(tool::parse_initial_select("none"), -1);
    EXPECT_EQ(tool::parse_initial_select("12"), 12);
    for (const char* bad : {"", "x", "-2", "3x", "1.5"}) {
        EXPECT_THROW((void)tool::parse_initial_select(bad), std::invalid_argument) << bad;
    }
}

TEST(SimSessionOptions, TheWindowResizesRightAfterTheNthClick) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.count = 60, .resize_after = tool::SimResizeAfter{2, {1280, 720}}},
                             dir.path());
    const sim::GameLayout layout({1920, 1080});
    const auto handle = session.game().handle();
    session.desktop().left_click(card_point(layout, 3));
    EXPECT_EQ(session.desktop().get_client_rect(handle).right, 1920);
    session.desktop().move_pointer({10, 10}); // moves are not clicks
    EXPECT_EQ(session.desktop().get_client_rect(handle).right, 1920);
    session.desktop().left_click(card_point(layout, 4));
    EXPECT_EQ(selected(session), 4);
    const auto rect = session.desktop().get_client_rect(handle);
    EXPECT_EQ(rect.right, 1280);
    EXPECT_EQ(rect.bottom, 720);
    EXPECT_EQ(session.game().window().client_size(), (core::Size{1280, 720}));
    // The game now lays itself out for the new size: the same card sits elsewhere.
    session.desktop().left_click(card_point(sim::GameLayout({1280, 720}), 9));
    EXPECT_EQ(selected(session), 9);
}

TEST(SimSessionOptions, ThePlayersHandMovesOrClicksAfterTheNthClick) {
    const sim::GameLayout layout({1920, 1080});
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click);
        SettingsDir dir;
        const core::Point elsewhere = card_point(layout, 11);
        tool::SimSession session(
            sim_world(),
            {.count = 60, .player_moves_pointer_after = tool::SimPlayerInput{1, elsewhere, click}},
            dir.path());
        session.desktop().left_click(card_point(layout, 2));
        EXPECT_EQ(session.desktop().pointer(), elsewhere);
        const auto log = session.desktop().input_log();
        ASSERT_EQ(log.size(), 2U);
        EXPECT_EQ(log.back().kind,
                  click ? platform::fake::MouseEventKind::click : platform::fake::MouseEventKind::move);
        EXPECT_EQ(selected(session), click ? 11 : 2);
        session.desktop().left_click(card_point(layout, 5));
        EXPECT_EQ(session.desktop().input_log().size(), 3U) << "the hand moves once";
    }
}

// The sim-claim figures come from the game's own list: the job the game saw clicked and whether it
// carried the ticket, and the list at the end, whatever Gemsight read.
TEST(SimClaimOutcome, ClaimedJobAndWantedFlagAreTheBoardsTruth) {
    for (const char* latency : {"", "200-350", "1000-1200"}) {
        SCOPED_TRACE(latency);
        SettingsDir dir;
        tool::SimSessionOptions options{
            .seed = 5, .count = 0, .screen = sim::Screen::delivery, .ticket_after = 2};
        if (*latency != '\0') {
            options.latency = sim::parse_latency(latency);
        }
        tool::SimSession session(sim_world(), options, dir.path());
        const auto run = tool::run_sim_claim(session);
        const sim::DeliveryBoard board =
            session.game().with_game([](sim::NorvaneGame& g) { return g.delivery(); });
        EXPECT_EQ(run["refreshes"], board.refresh_count());
        EXPECT_EQ(run["board"]["has_ticket"], board.has_ticket());
        EXPECT_EQ(run["board"]["refresh_count"], board.refresh_count());
        EXPECT_TRUE(run["claimed"].is_null()) << "the claimer clicked no job row";
        EXPECT_FALSE(run["claimed_wanted"].get<bool>());
        EXPECT_TRUE(run.contains("found") && run.contains("log") && run.contains("virtual_seconds"));

        // Clicking a row claims the job the game holds there now: the ticket's row, then another.
        ASSERT_TRUE(board.has_ticket()) << "the claimer stopped on the ticket's list";
        const int ticket_job = run["board"]["ticket_job"].get<int>();
        const auto& rewards = board.jobs()[static_cast<std::size_t>(ticket_job)].rewards;
        ASSERT_NE(std::find(rewards.begin(), rewards.end(), sim::Reward::dispatch_ticket), rewards.end());
        const sim::GameLayout layout({1920, 1080});
        const auto row_point = [&](int job) {
            const sim::UiRect row = layout.job_row(job);
            return client_point(layout, (row.x0 + row.x1) / 2, (row.y0 + row.y1) / 2);
        };
        const int other_job = ticket_job == 0 ? 1 : 0;
        session.desktop().left_click(row_point(ticket_job));
        session.desktop().left_click(row_point(other_job));
        const auto outcome = tool::claim_outcome(session.game());
        EXPECT_EQ(outcome["claim_count"], 2);
        EXPECT_EQ(outcome["claimed"]["job"], ticket_job);
        EXPECT_EQ(outcome["claimed"]["name"], board.jobs()[static_cast<std::size_t>(ticket_job)].name);
        EXPECT_TRUE(outcome["claimed_wanted"].get<bool>());
        EXPECT_TRUE(outcome["claimed"]["carried_ticket"].get<bool>());
        const auto truth = session.game().with_game([](sim::NorvaneGame& g) {
            return sim::game_truth(g, {1920, 1080});
        });
        EXPECT_EQ(truth["delivery"]["claims"][1]["job"], other_job);
        EXPECT_EQ(truth["delivery"]["claims"][1]["carried_ticket"],
                  std::find(board.jobs()[static_cast<std::size_t>(other_job)].rewards.begin(),
                            board.jobs()[static_cast<std::size_t>(other_job)].rewards.end(),
                            sim::Reward::dispatch_ticket) !=
                      board.jobs()[static_cast<std::size_t>(other_job)].rewards.end());
    }
}

} // namespace
} // namespace gemsight::testing
