// Torn panel changes: a click's panel change may show torn for a while before the clean new panel,
// in one of three shapes (old stats under the new rarity and buttons, new stats with the old buttons,
// half a panel), each for its own number of 60 Hz frames on the host's clock, drawn from the fault
// stream; with the fault off every frame is what it always was.
#include "sim/host/game_host.hpp"

#include "sim_test_support.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <map>

namespace gemsight::sim::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const core::Size size{1920, 1080};

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// An essence in view whose rarity and stat rows differ from essence 0's.
int essence_unlike_the_first() {
    const auto inventory = make_game(90).inventory();
    for (int i = 1; i < 24; ++i) { // the first rows, in view without scrolling
        const Essence& a = inventory[0];
        const Essence& b = inventory[static_cast<std::size_t>(i)];
        if (a.rarity != b.rarity && a.stats[1] != b.stats[1] && a.stats[2] != b.stats[2] &&
            a.levels != b.levels) {
            return i;
        }
    }
    ADD_FAILURE() << "no essence differs from the first in rarity and stats";
    return 1;
}

// The game of every test: essence 0 selected and unmarked, the essence unlike it locked and
// deprecated, so every panel region tells the two apart.
NorvaneGame prepared_game() {
    NorvaneGame game = make_game(90);
    game.set_marks(0, false, false);
    game.set_marks(essence_unlike_the_first(), true, true);
    return game;
}

// A host whose clock the test moves by hand.
struct ClockedHost {
    explicit ClockedHost(SimFaults faults, std::optional<Latency> latency = std::nullopt)
        : host(prepared_game(), nullptr, size, faults) {
        host.set_clock([this] { return now; });
        if (latency) {
            host.set_latency(*latency, [this] { return now; });
        }
    }
    cv::Mat frame() { return host.render(size).clone(); }
    void click(double x, double y) { host.on_pointer(PointerAction::click, physical(layout, x, y)); }
    void click_card(int index) {
        const int columns = layout.columns();
        click(layout.grid_left() + GameLayout::pitch_x * (index % columns) + 70,
              GameLayout::first_card_y + GameLayout::pitch_y * (index / columns) + 70);
    }

    const GameLayout layout{size};
    Clock::time_point now{};
    GameHost host;
};

// The whole screen as a host without faults draws it with `index` selected.
cv::Mat clean_frame(int index) {
    GameHost reference(prepared_game(), nullptr, size);
    reference.with_game([index](NorvaneGame& game) { game.select(index); });
    return reference.render(size).clone();
}

// Panel regions in physical pixels at `size`.
struct PanelRegions {
    explicit PanelRegions(const GameLayout& layout) {
        const auto rect = [&](double x0, double y0, double x1, double y1) {
            const int px0 = layout.to_physical(x0);
            const int py0 = layout.to_physical(y0);
            return cv::Rect(px0, py0, layout.to_physical(x1) - px0, layout.to_physical(y1) - py0);
        };
        const UiRect panel = layout.panel();
        const double middle = (layout.rarity_bar().y0 + panel.y1) / 2;
        rarity = rect(panel.x0, layout.rarity_bar().y0, panel.x1, layout.rarity_bar().y1);
        buttons = rect(layout.deprecate_button().x0, layout.deprecate_button().y0, layout.lock_button().x1,
                       layout.lock_button().y1);
        stats = rect(panel.x0, 345, panel.x1, panel.y1); // the stat names and their level pips
        upper = rect(panel.x0, layout.rarity_bar().y0, panel.x1, middle);
        lower = rect(panel.x0, middle, panel.x1, panel.y1);
    }
    cv::Rect rarity, buttons, stats, upper, lower;
};

// The first fault seed whose first torn draw has `shape`.
std::pair<std::uint64_t, TornDraw> seed_drawing(TornShape shape) {
    for (std::uint64_t seed = 1; seed < 500; ++seed) {
        FaultInjector faults({.seed = seed, .torn_frames = 1.0});
        faults.click_taken(std::nullopt, true);
        const auto draw = faults.draw_torn(true);
        if (draw && draw->shape == shape) {
            return {seed, *draw};
        }
    }
    ADD_FAILURE() << "no seed draws " << to_string(shape);
    return {1, {}};
}

TEST(TornDraws, ShapesAndLengthsComeFromTheFaultStreamAlone) {
    std::map<TornShape, int> shapes;
    std::map<int, int> lengths;
    FaultInjector faults({.seed = 4, .torn_frames = 1.0});
    for (int click = 0; click < 600; ++click) {
        faults.click_taken(std::nullopt, true);
        const auto draw = faults.draw_torn(true);
        ASSERT_TRUE(draw.has_value()) << "a probability of 1 tears every change";
        ++shapes[draw->shape];
        if (draw->shape == TornShape::half_panel) {
            EXPECT_EQ(draw->frames, 1) << "a torn capture is one frame";
        } else {
            ++lengths[draw->frames];
        }
    }
    EXPECT_EQ(shapes.size(), 3U);
    for (const auto& [shape, count] : shapes) {
        EXPECT_GT(count, 150) << to_string(shape);
    }
    EXPECT_EQ(lengths.size(), 4U) << "change frames last 1 to 4 frames";
    EXPECT_EQ(lengths.begin()->first, 1);
    EXPECT_EQ(lengths.rbegin()->first, FaultInjector::torn_frames_max);

    // No panel change, or the fault off: nothing drawn, so every other fault keeps its draws.
    FaultInjector with_torn({.toast = 0.5, .seed = 4, .torn_frames = 1.0});
    FaultInjector off({.toast = 0.5, .seed = 4});
    for (int click = 0; click < 50; ++click) {
        with_torn.click_taken(std::nullopt, false);
        EXPECT_FALSE(with_torn.draw_torn(false).has_value());
        off.click_taken(std::nullopt, false);
        EXPECT_FALSE(off.draw_torn(true).has_value());
        EXPECT_EQ(with_torn.next_frame().key(), off.next_frame().key());
    }
    EXPECT_THROW(FaultInjector({.torn_frames = 1.5}), std::invalid_argument);
    EXPECT_THROW(FaultInjector({.torn_frames = -0.1}), std::invalid_argument);
}

TEST(TornPanel, EachShapeShowsItsMixForItsFramesThenTheCleanPanel) {
    const int target = essence_unlike_the_first();
    const cv::Mat old_panel = clean_frame(0);
    const cv::Mat new_panel = clean_frame(target);
    for (const TornShape shape :
         {TornShape::change_frame, TornShape::new_stats_old_buttons, TornShape::half_panel}) {
        SCOPED_TRACE(to_string(shape));
        const auto [seed, draw] = seed_drawing(shape);
        ClockedHost torn({.seed = seed, .torn_frames = 1.0});
        const PanelRegions regions(torn.layout);
        EXPECT_TRUE(same(torn.frame(), old_panel));
        torn.click_card(target);
        ASSERT_EQ(torn.host.torn_now(), shape);
        const cv::Mat first = torn.frame();
        switch (shape) {
        case TornShape::change_frame:
            EXPECT_TRUE(same(first(regions.rarity), new_panel(regions.rarity)));
            EXPECT_TRUE(same(first(regions.buttons), new_panel(regions.buttons)));
            EXPECT_TRUE(same(first(regions.stats), old_panel(regions.stats)));
            EXPECT_FALSE(same(first(regions.stats), new_panel(regions.stats)));
            break;
        case TornShape::new_stats_old_buttons:
            EXPECT_TRUE(same(first(regions.rarity), new_panel(regions.rarity)));
            EXPECT_TRUE(same(first(regions.stats), new_panel(regions.stats)));
            EXPECT_TRUE(same(first(regions.buttons), old_panel(regions.buttons)));
            EXPECT_FALSE(same(first(regions.buttons), new_panel(regions.buttons)));
            break;
        case TornShape::half_panel:
            EXPECT_TRUE(same(first(regions.upper), new_panel(regions.upper)));
            EXPECT_TRUE(same(first(regions.lower), old_panel(regions.lower)));
            EXPECT_FALSE(same(first(regions.lower), new_panel(regions.lower)));
            break;
        }
        // The same torn frame up to the end of its last frame, then exactly the game's own screen.
        const auto length = std::chrono::duration_cast<Clock::duration>(DisplayLag::frame * draw.frames);
        ASSERT_EQ(torn.host.next_display_change(), torn.now + length);
        torn.now += length - std::chrono::microseconds(1);
        EXPECT_TRUE(same(torn.frame(), first));
        torn.now += std::chrono::microseconds(1);
        EXPECT_EQ(torn.host.torn_now(), std::nullopt);
        EXPECT_TRUE(same(torn.frame(), new_panel));
        EXPECT_FALSE(torn.host.next_display_change().has_value());
    }
}

TEST(TornPanel, OnALaggingGameTheTearStartsWhenTheAnswerShows) {
    const int target = essence_unlike_the_first();
    const auto [seed, draw] = seed_drawing(TornShape::change_frame);
    ClockedHost torn({.seed = seed, .torn_frames = 1.0}, Latency{.min_ms = 100, .max_ms = 100, .seed = 3});
    const cv::Mat before = torn.frame();
    torn.click_card(target);
    EXPECT_EQ(torn.host.torn_now(), std::nullopt);
    torn.now += milliseconds(99);
    EXPECT_TRUE(same(torn.frame(), before)) << "nothing shows before the delay";
    torn.now += milliseconds(1);
    EXPECT_EQ(torn.host.torn_now(), TornShape::change_frame);
    const PanelRegions regions(torn.layout);
    const cv::Mat first = torn.frame();
    EXPECT_TRUE(same(first(regions.stats), before(regions.stats)));
    EXPECT_TRUE(same(first(regions.rarity), clean_frame(target)(regions.rarity)));
    // Two captures a frame apart agree on a tear that lasts more than one frame.
    torn.now += DisplayLag::frame * (draw.frames - 1);
    EXPECT_TRUE(same(torn.frame(), first));
    // A window draws at each change it is told of.
    cv::Mat last = torn.frame();
    while (const auto next = torn.host.next_display_change()) {
        torn.now = std::max(torn.now, *next);
        last = torn.frame();
    }
    EXPECT_TRUE(same(last, clean_frame(target)));
}

TEST(TornPanel, ATornFrameDrawnLateIsFollowedByTheCleanPanelAtOnce) {
    // A window that was slow to draw the torn frame wakes after the tear has ended by the clock; the
    // end still counts as a change ahead of the screen, or the window would keep showing the tear
    // until the next input.
    const int target = essence_unlike_the_first();
    const auto [seed, draw] = seed_drawing(TornShape::change_frame);
    ClockedHost torn({.seed = seed, .torn_frames = 1.0});
    torn.click_card(target);
    const Clock::time_point drawn = torn.now;
    const cv::Mat first = torn.frame();
    EXPECT_FALSE(same(first, clean_frame(target)));
    const auto length = std::chrono::duration_cast<Clock::duration>(DisplayLag::frame * draw.frames);
    torn.now += length + milliseconds(5);
    const auto next = torn.host.next_display_change();
    ASSERT_TRUE(next.has_value()) << "the tear's end was lost";
    EXPECT_EQ(*next, drawn + length);
    EXPECT_TRUE(same(torn.frame(), clean_frame(target)));
    EXPECT_FALSE(torn.host.next_display_change().has_value());
}

TEST(TornPanel, ALaterChangeEndsAnEarlierTear) {
    const auto [seed, draw] = seed_drawing(TornShape::new_stats_old_buttons);
    ClockedHost torn({.seed = seed, .torn_frames = 0.5});
    torn.click_card(7);
    ASSERT_EQ(torn.host.torn_now(), TornShape::new_stats_old_buttons);
    // Whatever the second change draws, the screen never shows the first tear's mix again.
    torn.click_card(8);
    if (!torn.host.torn_now()) {
        EXPECT_TRUE(same(torn.frame(), clean_frame(8)));
    }
    torn.now += DisplayLag::frame * FaultInjector::torn_frames_max;
    EXPECT_TRUE(same(torn.frame(), clean_frame(8)));
}

TEST(TornPanel, TheSameSeedTearsTheSameWay) {
    const auto run = [](std::uint64_t seed) {
        ClockedHost torn({.seed = seed, .torn_frames = 0.5});
        std::vector<std::string> seen;
        for (int index = 1; index <= 24; ++index) {
            torn.click_card(index);
            for (int frame = 0; frame < 5; ++frame) {
                const auto shape = torn.host.torn_now();
                seen.push_back(shape ? to_string(*shape) : "-");
                torn.now += DisplayLag::frame;
            }
        }
        return seen;
    };
    const auto first = run(21);
    EXPECT_EQ(run(21), first);
    EXPECT_NE(run(22), first);
    EXPECT_NE(std::count(first.begin(), first.end(), "-"), static_cast<long>(first.size()));
}

TEST(TornPanel, WithTheFaultOffEveryFrameIsAsBefore) {
    // The other faults on, the torn fault off: frames equal a host that never heard of it, click by click.
    const SimFaults others{.toast = 0.4, .drop_clicks = 0.1, .late_panel = 0.4, .seed = 8};
    SimFaults with_field = others;
    with_field.torn_frames = 0.0;
    GameHost plain(prepared_game(), nullptr, size, others);
    ClockedHost clocked(with_field);
    const GameLayout layout(size);
    for (int index = 1; index <= 12; ++index) {
        const core::Point card = physical(layout, layout.grid_left() + GameLayout::pitch_x * (index % 6) + 70,
                                          GameLayout::first_card_y + 70);
        plain.on_pointer(PointerAction::click, card);
        clocked.host.on_pointer(PointerAction::click, card);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(same(plain.render(size), clocked.frame())) << "click " << index << " frame " << frame;
            clocked.now += DisplayLag::frame;
        }
    }
    EXPECT_FALSE(clocked.host.next_display_change().has_value());
}

} // namespace
} // namespace gemsight::sim::testing
