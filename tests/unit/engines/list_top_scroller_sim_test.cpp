// Bringing the essence list back to its top on the simulated game, through the production window
// stack: the game's own scroll position is the truth, and no button is ever clicked.
#include "scanner/list_top_scroller.hpp"

#include "engine_sim_fixture.hpp"
#include "sim/model/game_layout.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <optional>
#include <vector>

namespace gemsight::scanner {
namespace {

using testing::sim_world;

struct ScrollCase {
    core::Size size;
    int count = 60;
    std::optional<sim::Latency> latency;
};

std::string case_text(const ScrollCase& c) {
    return fmt::format("{}x{} {} essences{}", c.size.width, c.size.height, c.count,
                       c.latency ? fmt::format(", {}-{} ms", c.latency->min_ms, c.latency->max_ms) : "");
}

// Counts the mouse input the game window gets.
class InputCounter {
public:
    explicit InputCounter(tool::SimSession& session) : session_(session) {
        id_ = session.desktop().add_input_hook([this](const platform::fake::MouseEvent& event) {
            ++events_;
            if (event.kind == platform::fake::MouseEventKind::click) {
                ++clicks_;
            }
        });
    }
    ~InputCounter() { session_.desktop().remove_input_hook(id_); }
    InputCounter(const InputCounter&) = delete;
    InputCounter& operator=(const InputCounter&) = delete;
    [[nodiscard]] int events() const { return events_; }
    [[nodiscard]] int clicks() const { return clicks_; }

private:
    tool::SimSession& session_;
    int id_ = 0;
    std::atomic<int> events_{0};
    std::atomic<int> clicks_{0};
};

int game_scroll_rows(tool::SimSession& session) {
    return session.game().with_game([](sim::NorvaneGame& game) { return game.scroll_rows(); });
}

void scroll_game_to(tool::SimSession& session, int rows) {
    const sim::GameLayout layout(session.game().window().client_size());
    session.game().with_game(
        [&](sim::NorvaneGame& game) { game.set_scroll_rows(std::min(rows, game.max_scroll_rows(layout))); });
}

int game_max_scroll_rows(tool::SimSession& session) {
    const sim::GameLayout layout(session.game().window().client_size());
    return session.game().with_game([&](sim::NorvaneGame& game) { return game.max_scroll_rows(layout); });
}

// From the bottom (where a whole scan leaves the list) and from part-way, at several sizes, list
// lengths and paces: the game ends at its first row, proved, and nothing was toggled.
TEST(ListTopScrollerSim, BringsAScrolledListBackToItsFirstRow) {
    const std::vector<ScrollCase> cases = {
        {{1920, 1080}, 60, std::nullopt},
        {{1280, 720}, 60, std::nullopt},
        {{1024, 768}, 120, std::nullopt},
        {{1920, 1080}, 400, std::nullopt},
        {{1600, 900}, 200, sim::Latency{.min_ms = 30, .max_ms = 250}},
    };
    for (const ScrollCase& c : cases) {
        for (const bool from_bottom : {true, false}) {
            SCOPED_TRACE(case_text(c) + (from_bottom ? ", from the bottom" : ", from part-way"));
            testing::SettingsDir settings;
            tool::SimSession session(
                sim_world(), {.resolution = c.size, .count = c.count, .latency = c.latency}, settings.path());
            const int max_rows = game_max_scroll_rows(session);
            ASSERT_GT(max_rows, 0);
            scroll_game_to(session, from_bottom ? max_rows : std::max(1, max_rows / 3));
            InputCounter input(session);

            const ScrollToTopResult result = session.list_top_scroller()->scroll_to_top();

            EXPECT_EQ(result.outcome, ScrollToTopOutcome::scrolled);
            EXPECT_EQ(game_scroll_rows(session), 0);
            EXPECT_FALSE(result.before.at_top());
            EXPECT_TRUE(result.after.at_top());
            EXPECT_TRUE(result.proved);
            EXPECT_FALSE(result.first_row_moved);
            EXPECT_GE(result.drags, 1);
            EXPECT_EQ(input.clicks(), 0);
            EXPECT_EQ(session.inventory(), session.initial_inventory());
        }
    }
}

// Already at the top, or a list that fits one page: nothing is dragged at all.
TEST(ListTopScrollerSim, AListAtItsTopIsLeftAlone) {
    for (const int count : {9, 60}) {
        SCOPED_TRACE(fmt::format("{} essences", count));
        testing::SettingsDir settings;
        tool::SimSession session(sim_world(), {.count = count}, settings.path());
        InputCounter input(session);
        const ScrollToTopResult result = session.list_top_scroller()->scroll_to_top();
        EXPECT_EQ(result.outcome, ScrollToTopOutcome::already_at_top);
        EXPECT_EQ(result.drags, 0);
        EXPECT_EQ(input.events(), 0);
        EXPECT_EQ(game_scroll_rows(session), 0);
    }
}

// Another screen of the game: nothing is dragged (a drag there could move something else).
TEST(ListTopScrollerSim, AnotherScreenIsRefusedWithoutInput) {
    testing::SettingsDir settings;
    tool::SimSession session(sim_world(), {.screen = sim::Screen::delivery}, settings.path());
    InputCounter input(session);
    const ScrollToTopResult result = session.list_top_scroller()->scroll_to_top();
    EXPECT_EQ(result.outcome, ScrollToTopOutcome::wrong_screen);
    EXPECT_EQ(input.events(), 0);
}

} // namespace
} // namespace gemsight::scanner
