// The latency model: a click's answer reaches the screen only after its delay, the panel is half
// drawn for one frame (and followed by the finished panel even when it was drawn late), answers keep
// their order, the model itself changes at once, and the option text is checked.
#include "sim/host/display_lag.hpp"

#include "sim/host/game_host.hpp"
#include "sim_test_support.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <chrono>

namespace gemsight::sim::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(ParseLatency, AcceptsMinDashMaxInMillisecondsOnly) {
    EXPECT_EQ(parse_latency("30-120").min_ms, 30);
    EXPECT_EQ(parse_latency("30-120").max_ms, 120);
    EXPECT_EQ(parse_latency("0-0").max_ms, 0);
    for (const char* bad : {"30", "120-30", "-5-10", "a-b", "0-10001", "30-", "-", "30-120-5", " 30-120"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)parse_latency(bad), std::invalid_argument);
    }
}

// A host whose clock the test moves by hand.
struct LaggedHost {
    explicit LaggedHost(Latency latency) : host(make_game(90), nullptr, size) {
        host.set_latency(latency, [this] { return now; });
    }
    cv::Mat frame() { return host.render(size).clone(); }
    void click_card(int column, int row) {
        const double x = layout.grid_left() + GameLayout::pitch_x * column + 70;
        const double y = GameLayout::first_card_y + GameLayout::pitch_y * row + 70;
        host.on_pointer(PointerAction::click, physical(layout, x, y));
    }
    cv::Rect panel_half(bool lower) const {
        const UiRect panel = layout.panel();
        const double middle = (layout.rarity_bar().y0 + panel.y1) / 2;
        const int x0 = layout.to_physical(panel.x0);
        const int y0 = layout.to_physical(lower ? middle : layout.rarity_bar().y0);
        const int y1 = layout.to_physical(lower ? panel.y1 : middle);
        return {x0, y0, layout.to_physical(panel.x1) - x0, y1 - y0};
    }

    const core::Size size{1920, 1080};
    const GameLayout layout{size};
    Clock::time_point now{};
    GameHost host;
};

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

TEST(DisplayLag, TheAnswerShowsAfterItsDelayWithOneHalfDrawnFrame) {
    LaggedHost lagged({.min_ms = 100, .max_ms = 100});
    const cv::Mat before = lagged.frame();
    lagged.click_card(3, 1);
    EXPECT_EQ(lagged.host.with_game([](NorvaneGame& game) { return game.selected(); }), 12)
        << "the game took the click at once";
    ASSERT_TRUE(lagged.host.next_display_change().has_value());
    EXPECT_EQ(*lagged.host.next_display_change(), Clock::time_point{} + milliseconds(100));

    lagged.now += milliseconds(99);
    EXPECT_TRUE(same(lagged.frame(), before)) << "nothing shows before the delay";

    lagged.now += milliseconds(1);
    const cv::Mat drawing = lagged.frame();
    lagged.now += DisplayLag::frame;
    const cv::Mat after = lagged.frame();
    EXPECT_FALSE(lagged.host.next_display_change().has_value());

    const cv::Rect upper = lagged.panel_half(false);
    const cv::Rect lower = lagged.panel_half(true);
    EXPECT_FALSE(same(after(upper), before(upper)));
    EXPECT_TRUE(same(drawing(upper), after(upper))) << "the upper half is already new";
    EXPECT_TRUE(same(drawing(lower), before(lower))) << "the lower half still shows the old essence";
    EXPECT_FALSE(same(drawing(lower), after(lower)));

    // The finished screen is exactly the game's own, as a host without latency draws it.
    GameHost instant(make_game(90), nullptr, lagged.size);
    instant.with_game([](NorvaneGame& game) { game.select(12); });
    EXPECT_TRUE(same(after, instant.render(lagged.size)));
}

// A window draws the half-drawn frame as the answer arrives; when drawing it takes longer than that
// frame lasts, the finished panel is still due, at once, or the window would keep the previous
// essence's stats under the new rarity until the next input.
TEST(DisplayLag, AHalfDrawnFrameDrawnLateIsFollowedByTheFinishedOne) {
    LaggedHost lagged({.min_ms = 100, .max_ms = 100});
    (void)lagged.frame();
    lagged.click_card(3, 1);
    const Clock::time_point due = Clock::time_point{} + milliseconds(100);
    lagged.now = due;
    const cv::Mat drawing = lagged.frame();
    lagged.now = due + DisplayLag::frame + milliseconds(15); // the frame took this long to reach the screen

    const auto next = lagged.host.next_display_change();
    ASSERT_TRUE(next.has_value()) << "the finished panel has not been drawn yet";
    EXPECT_EQ(*next, due + DisplayLag::frame);
    const cv::Mat after = lagged.frame();
    const cv::Rect lower = lagged.panel_half(true);
    EXPECT_FALSE(same(drawing(lower), after(lower)));
    EXPECT_FALSE(lagged.host.next_display_change().has_value());
}

TEST(DisplayLag, AnswersKeepTheOrderOfTheClicks) {
    LaggedHost lagged({.min_ms = 0, .max_ms = 400});
    for (int column = 1; column <= 6; ++column) {
        lagged.click_card(column, 0);
        lagged.now += milliseconds(10);
    }
    // Every fully drawn screen shows one of the clicks' selections, never an earlier one than before.
    GameHost reference(make_game(90), nullptr, lagged.size);
    std::vector<cv::Mat> selections;
    for (int index = 0; index <= 6; ++index) {
        reference.with_game([index](NorvaneGame& game) { game.select(index); });
        selections.push_back(reference.render(lagged.size).clone());
    }
    int shown = 0;
    int drawn_screens = 0;
    while (const auto next = lagged.host.next_display_change()) {
        lagged.now = *next;
        const cv::Mat frame = lagged.frame();
        for (int candidate = 0; candidate <= 6; ++candidate) {
            if (same(frame, selections[static_cast<std::size_t>(candidate)])) {
                EXPECT_GE(candidate, shown) << "the screen went back to an earlier selection";
                shown = candidate;
                ++drawn_screens;
            }
        }
    }
    EXPECT_EQ(shown, 6);
    EXPECT_GE(drawn_screens, 2);
}

TEST(DisplayLag, TheSameSeedDrawsTheSameDelays) {
    const auto delays = [](std::uint64_t seed) {
        LaggedHost lagged({.min_ms = 30, .max_ms = 120, .seed = seed});
        std::vector<Clock::time_point> due;
        for (int column = 1; column <= 4; ++column) {
            lagged.click_card(column, 0);
            due.push_back(*lagged.host.next_display_change());
            lagged.now = due.back() + milliseconds(50);
            (void)lagged.frame();
        }
        return due;
    };
    EXPECT_EQ(delays(7), delays(7));
    EXPECT_NE(delays(7), delays(8));
}

} // namespace
} // namespace gemsight::sim::testing
