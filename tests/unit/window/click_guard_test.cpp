#include "window/click_guard.hpp"

#include "core/errors.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "window/game_window.hpp"
#include "window/scaling_wrappers.hpp"
#include "window/window_actions_adapter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace gemsight::window {
namespace {

using core::ClickRefusal;
using core::ClickRefusedError;
using core::Point;
using platform::fake::FakeDesktop;
using platform::fake::MouseEventKind;

// The click and press events the desktop delivered, in order.
std::vector<Point> clicks_and_presses(const FakeDesktop& desktop) {
    std::vector<Point> points;
    for (const auto& event : desktop.input_log()) {
        if (event.kind == MouseEventKind::click || event.kind == MouseEventKind::press) {
            points.push_back(event.screen);
        }
    }
    return points;
}

// Runs `action` and returns the reason it was refused for, or nothing when it went through.
std::optional<ClickRefusal> refusal_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ClickRefusedError& error) {
        EXPECT_NE(std::string(error.what()).find("停止操作"), std::string::npos) << error.what();
        return error.reason();
    }
    return std::nullopt;
}

struct ClickGuardFixture : ::testing::Test {
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    platform::WindowHandle game = desktop->add_window(
        {.title = "Norvane", .client_origin = {200, 100}, .client_size = {1920, 1080}, .foreground = true});
    std::shared_ptr<WindowManager> manager = create_game_window_manager(desktop);
};

TEST_F(ClickGuardFixture, UntouchedClicksAndDragsGoThrough) {
    WindowActionsAdapter adapter(manager);
    adapter.click(10, 20);
    adapter.click(300, 400);
    adapter.progressive_drag(500, 900, 500, 300, 100);
    adapter.click(1919, 1079);
    EXPECT_EQ(clicks_and_presses(*desktop),
              (std::vector<Point>{{210, 120}, {500, 500}, {700, 1000}, {2119, 1179}}));
}

// Each fault falls between two clicks of one task: the second is refused and never sent.
TEST_F(ClickGuardFixture, RefusesTheNextClickAfterTheWindowOrThePointerChanged) {
    struct Case {
        const char* name;
        std::function<void(FakeDesktop&, platform::WindowHandle)> fault;
        std::optional<ClickRefusal> expected;
    };
    const std::vector<Case> cases{
        {"nothing", [](FakeDesktop&, platform::WindowHandle) {}, std::nullopt},
        {"player moves the pointer one pixel",
         [](FakeDesktop& d, platform::WindowHandle) {
             d.player_moves_pointer({211, 120});
         },
         ClickRefusal::pointer_moved},
        {"player moves the pointer away and back",
         [](FakeDesktop& d, platform::WindowHandle) {
             d.player_moves_pointer({900, 900});
             d.player_moves_pointer({210, 120});
         },
         std::nullopt},
        {"window moves",
         [](FakeDesktop& d, platform::WindowHandle w) {
             d.move_client_to(w, {201, 100});
         },
         ClickRefusal::window_changed},
        {"window grows",
         [](FakeDesktop& d, platform::WindowHandle w) {
             d.set_client_size(w, {1920, 1081});
         },
         ClickRefusal::window_changed},
        {"window shrinks to another size",
         [](FakeDesktop& d, platform::WindowHandle w) {
             d.set_client_size(w, {1600, 900});
         },
         ClickRefusal::window_changed},
        {"window minimised", [](FakeDesktop& d, platform::WindowHandle w) { d.set_minimized(w, true); },
         ClickRefusal::window_changed},
        {"window moves and the pointer too",
         [](FakeDesktop& d, platform::WindowHandle w) {
             d.move_client_to(w, {0, 0});
             d.player_moves_pointer({10, 10});
         },
         ClickRefusal::window_changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fresh = std::make_shared<FakeDesktop>();
        const auto window = fresh->add_window({.title = "Norvane",
                                               .client_origin = {200, 100},
                                               .client_size = {1920, 1080},
                                               .foreground = true});
        WindowActionsAdapter adapter(create_game_window_manager(fresh));
        adapter.click(10, 20);
        c.fault(*fresh, window);
        EXPECT_EQ(refusal_of([&] { adapter.click(30, 40); }), c.expected);
        EXPECT_EQ(clicks_and_presses(*fresh).size(), c.expected ? 1U : 2U);
        // A refusal is not forgotten: the task's later clicks are refused as well.
        if (c.expected) {
            EXPECT_EQ(refusal_of([&] { adapter.click(30, 40); }), c.expected);
        }
    }
}

TEST_F(ClickGuardFixture, FirstClickChecksOnlyTheWindowSinceNoPointerWasPlacedYet) {
    desktop->player_moves_pointer({5, 5});
    WindowActionsAdapter adapter(manager);
    EXPECT_EQ(refusal_of([&] { adapter.click(10, 20); }), std::nullopt);

    // A new task starts afresh, wherever the player left the pointer in between.
    desktop->player_moves_pointer({7, 7});
    WindowActionsAdapter next_task(manager);
    EXPECT_EQ(refusal_of([&] { next_task.click(10, 20); }), std::nullopt);

    // The rectangle the task was set up with counts even before its first click.
    WindowActionsAdapter resized_before_first_click(manager);
    desktop->set_client_size(game, {1280, 720});
    EXPECT_EQ(refusal_of([&] { resized_before_first_click.click(10, 20); }), ClickRefusal::window_changed);
    EXPECT_EQ(clicks_and_presses(*desktop).size(), 2U);
}

TEST_F(ClickGuardFixture, AWindowMissingAtSetUpIsRecordedAtTheFirstClick) {
    desktop->remove_window(game);
    WindowActionsAdapter adapter(manager);
    const auto window = desktop->add_window(
        {.title = "Norvane", .client_origin = {0, 0}, .client_size = {1280, 720}, .foreground = true});
    adapter.click(10, 20);
    desktop->move_client_to(window, {0, 1});
    EXPECT_EQ(refusal_of([&] { adapter.click(10, 20); }), ClickRefusal::window_changed);
}

TEST_F(ClickGuardFixture, PlayerMovingThePointerMidDragStopsItAndReleasesTheButton) {
    WindowActionsAdapter adapter(manager);
    int steps_seen = 0;
    const auto refusal = refusal_of([&] {
        adapter.progressive_drag(500, 900, 500, 300, 100, 0.0, [&](int step, int, int) {
            ++steps_seen;
            if (step == 1) {
                desktop->player_moves_pointer({1000, 1000});
            }
            return false;
        });
    });
    EXPECT_EQ(refusal, ClickRefusal::pointer_moved);
    EXPECT_EQ(steps_seen, 2);
    EXPECT_FALSE(desktop->left_button_down());
    // The button came up where the drag had got to, not under the player's pointer.
    EXPECT_EQ(desktop->input_log().back().kind, MouseEventKind::release);
    EXPECT_EQ(desktop->input_log().back().screen, (Point{700, 800}));
}

TEST_F(ClickGuardFixture, WindowResizedMidDragStopsIt) {
    WindowActionsAdapter adapter(manager);
    const auto refusal = refusal_of([&] {
        adapter.progressive_drag(500, 900, 500, 300, 100, 0.0, [&](int step, int, int) {
            if (step == 0) {
                desktop->set_client_size(game, {1600, 900});
            }
            return false;
        });
    });
    EXPECT_EQ(refusal, ClickRefusal::window_changed);
    EXPECT_FALSE(desktop->left_button_down());
}

TEST_F(ClickGuardFixture, APointerBackAtAnEarlierPlacementIsNotThePlayer) {
    // A desktop may apply an earlier synthesised position late; only a point the task never placed is
    // the player's hand.
    WindowActionsAdapter adapter(manager);
    adapter.click(10, 20);
    adapter.click(30, 40);
    desktop->player_moves_pointer({210, 120});
    EXPECT_EQ(refusal_of([&] { adapter.click(50, 60); }), std::nullopt);
}

TEST_F(ClickGuardFixture, ChecksRunInScreenPixelsUnderScaling) {
    // 2560x1440 is scaled to a 1920x1080 logical frame: logical (300, 300) is physical (400, 400).
    desktop->set_client_size(game, {2560, 1440});
    auto adapter = std::make_shared<WindowActionsAdapter>(manager);
    const auto wrappers = create_scaling_wrappers(adapter, adapter);
    wrappers.window_actions->click(300, 300);
    EXPECT_EQ(desktop->pointer(), (Point{600, 500}));
    wrappers.window_actions->click(600, 600);
    EXPECT_EQ(desktop->pointer(), (Point{1000, 900}));
    desktop->player_moves_pointer({1001, 900});
    EXPECT_EQ(refusal_of([&] { wrappers.window_actions->click(300, 300); }), ClickRefusal::pointer_moved);
}

TEST_F(ClickGuardFixture, AClickOnNoScreenIsRefusedWithOrWithoutAGuard) {
    // The fake screen is 2560x1440; the window hangs over its left and bottom edges.
    desktop->move_client_to(game, {-100, 800});
    struct Case {
        Point relative;
        bool refused;
    };
    const std::vector<Case> cases{
        {{99, 10}, true}, {{100, 10}, false}, {{10, 639}, true}, {{200, 639}, false}, {{200, 640}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.relative);
        const auto expected = c.refused ? std::optional{ClickRefusal::off_screen} : std::nullopt;
        EXPECT_EQ(refusal_of([&] { manager->click(c.relative.x, c.relative.y); }), expected);
        WindowActionsAdapter adapter(manager);
        EXPECT_EQ(refusal_of([&] { adapter.click(c.relative.x, c.relative.y); }), expected);
    }
    EXPECT_EQ(clicks_and_presses(*desktop).size(), 4U);

    // A drag that would leave the screen stops at the edge's last step and releases there.
    desktop->clear_input_log();
    WindowActionsAdapter adapter(manager);
    EXPECT_EQ(refusal_of([&] { adapter.progressive_drag(300, 500, 300, 700, 50); }),
              ClickRefusal::off_screen);
    EXPECT_FALSE(desktop->left_button_down());
    EXPECT_EQ(desktop->input_log().back().screen, (Point{200, 1400}));
}

} // namespace
} // namespace gemsight::window
