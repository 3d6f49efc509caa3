#include "window/window_manager.hpp"

#include "core/errors.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "platform/null/null_desktop.hpp"
#include "window/game_window.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <thread>

namespace gemsight::window {
namespace {

using core::Point;
using core::Region;
using platform::fake::FakeDesktop;
using platform::fake::MouseEventKind;

TEST(WindowManager, GameClosedAnswersFalseAndRaisesNotFound) {
    const std::vector<std::shared_ptr<platform::Desktop>> desktops{std::make_shared<FakeDesktop>(),
                                                                   std::make_shared<platform::NullDesktop>()};
    for (const auto& desktop : desktops) {
        const auto manager = create_game_window_manager(desktop);
        EXPECT_EQ(manager->supported_titles(), std::vector<std::string>{"Norvane"});
        EXPECT_FALSE(manager->target_exists());
        EXPECT_FALSE(manager->target_is_active());
        EXPECT_FALSE(manager->restore());
        EXPECT_FALSE(manager->show());
        EXPECT_FALSE(manager->activate());

        const std::vector<std::function<void()>> window_operations{
            [&] { (void)manager->get_client_size(); },
            [&] { (void)manager->screenshot(); },
            [&] { manager->click(1, 1); },
            [&] { (void)manager->progressive_drag(0, 0, 0, 100); },
        };
        for (const auto& operation : window_operations) {
            try {
                operation();
                ADD_FAILURE() << "no error";
            } catch (const core::WindowNotFoundError& e) {
                EXPECT_STREQ(e.what(), "Target window not found. Tried titles: Norvane");
                EXPECT_EQ(e.window_titles(), std::vector<std::string>{"Norvane"});
            }
        }
    }
}

TEST(WindowManager, CommandsReportWhetherTheyChangedAnything) {
    struct Case {
        const char* name;
        bool minimized;
        bool maximized;
        bool visible;
        bool foreground;
        bool restored;
        bool shown;
        bool activated;
    };
    const Case cases[] = {
        {"normal, visible, in front", false, false, true, true, false, false, false},
        {"maximised", false, true, true, true, true, false, false},
        {"minimised", true, false, true, false, true, false, true},
        {"hidden", false, false, false, true, false, true, false},
        {"behind another window", false, false, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        auto desktop = std::make_shared<FakeDesktop>();
        desktop->add_window({.title = "Other", .foreground = true});
        const auto game = desktop->add_window(
            {.title = "Norvane", .visible = c.visible, .minimized = c.minimized, .maximized = c.maximized});
        if (c.foreground) {
            desktop->set_foreground(game);
        }
        WindowManager manager(desktop, SUPPORTED_WINDOW_TITLES());
        EXPECT_EQ(manager.target_is_active(), c.foreground) << c.name;
        EXPECT_EQ(manager.restore(), c.restored) << c.name;
        EXPECT_EQ(manager.show(), c.shown) << c.name;
        EXPECT_EQ(manager.activate(), c.activated) << c.name;
        // Afterwards the window is normal, visible and in front, and a second round does nothing.
        EXPECT_FALSE(desktop->is_minimized(game) || desktop->is_maximized(game)) << c.name;
        EXPECT_TRUE(desktop->is_visible(game)) << c.name;
        EXPECT_TRUE(manager.target_is_active()) << c.name;
        EXPECT_FALSE(manager.restore() || manager.show() || manager.activate()) << c.name;
    }
}

TEST(WindowManager, CachesTheFoundWindowUntilClearedOrClosed) {
    auto desktop = std::make_shared<FakeDesktop>();
    WindowManager manager(desktop, {"Norvane"});

    // While the game is missing every query enumerates again.
    EXPECT_FALSE(manager.target_exists());
    EXPECT_FALSE(manager.target_exists());
    EXPECT_EQ(desktop->enumeration_count(), 2);

    const auto first = desktop->add_window({.title = "Norvane"});
    EXPECT_TRUE(manager.target_exists());
    EXPECT_TRUE(manager.target_exists());
    (void)manager.get_client_size();
    EXPECT_EQ(desktop->enumeration_count(), 3);

    manager.clear();
    EXPECT_TRUE(manager.target_exists());
    EXPECT_EQ(desktop->enumeration_count(), 4);

    // A closed game is forgotten, and a restarted one is found under its new handle.
    desktop->remove_window(first);
    EXPECT_FALSE(manager.target_exists());
    const auto second = desktop->add_window({.title = "Norvane", .client_size = {1280, 720}});
    EXPECT_TRUE(manager.target_exists());
    EXPECT_EQ(manager.get_client_size(), (core::Size{1280, 720}));
    EXPECT_NE(first, second);
}

// Systems reuse window ids: a cached handle that exists may by now name another program's window.
TEST(WindowManager, ACachedHandleNowNamingAnotherWindowIsNotReused) {
    auto desktop = std::make_shared<FakeDesktop>();
    WindowManager manager(desktop, {"Norvane"});
    const auto game = desktop->add_window({.title = "Norvane", .process_id = 100});
    ASSERT_TRUE(manager.target_exists());

    // The game closes and a browser window gets its id: nothing is clicked there.
    desktop->remove_window(game);
    desktop->reuse_handle_next(game);
    ASSERT_EQ(desktop->add_window({.title = "Browser", .process_id = 200}), game);
    EXPECT_FALSE(manager.target_exists());
    EXPECT_THROW(manager.click(10, 10), core::WindowNotFoundError);
    EXPECT_TRUE(desktop->input_log().empty());

    // Same title, another process: the handle is looked up again, and the window found first (the
    // restarted game, in front) is used instead of the handle's new owner.
    WindowManager second_manager(desktop, {"Norvane"});
    desktop->remove_window(game);
    const auto restarted_game = desktop->add_window({.title = "Norvane", .process_id = 300});
    desktop->reuse_handle_next(game);
    ASSERT_EQ(desktop->add_window({.title = "Norvane", .process_id = 400}), game);
    desktop->set_foreground(game); // now first in enumeration order
    ASSERT_TRUE(second_manager.target_is_active());
    desktop->remove_window(game);
    desktop->reuse_handle_next(game);
    ASSERT_EQ(desktop->add_window({.title = "Norvane", .process_id = 500}), game); // at the bottom
    desktop->set_foreground(restarted_game);
    EXPECT_TRUE(second_manager.target_is_active()) << "the cached handle's new owner was kept";
}

TEST(WindowManager, ForwardsCapturesClicksAndDragsAtClientCoordinates) {
    auto desktop = std::make_shared<FakeDesktop>();
    desktop->add_window(
        {.title = "Norvane", .client_origin = {40, 30}, .client_size = {200, 100}, .fill = {5, 6, 7}});
    WindowManager manager(desktop, {"Norvane"});

    EXPECT_EQ(manager.get_client_size(), (core::Size{200, 100}));
    const cv::Mat shot = manager.screenshot(Region{{10, 10}, {30, 20}});
    EXPECT_EQ(shot.size(), cv::Size(20, 10));
    EXPECT_EQ(shot.at<cv::Vec3b>(0, 0), cv::Vec3b(5, 6, 7));

    manager.click(3, 4);
    EXPECT_EQ(desktop->input_log().back().screen, (Point{43, 34}));

    const auto result = manager.progressive_drag(100, 90, 100, 10, 40, 0, {});
    EXPECT_EQ(result, (core::DragResult{80, false}));
    EXPECT_EQ(desktop->input_log().back().kind, MouseEventKind::release);
}

TEST(WindowManager, ConcurrentLookupsAgreeOnTheWindow) {
    auto desktop = std::make_shared<FakeDesktop>();
    desktop->add_window({.title = "Norvane", .client_size = {64, 32}});
    WindowManager manager(desktop, {"Norvane"});
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (!manager.target_exists() || manager.get_client_size() != core::Size{64, 32}) {
                    ++failures;
                }
                if (i % 50 == 0) {
                    manager.clear();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace gemsight::window
