#include "window/window_actions_adapter.hpp"

#include "core/errors.hpp"
#include "core/in_memory_image_source.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "window/game_window.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace gemsight::window {
namespace {

using core::Point;
using platform::fake::FakeDesktop;
using platform::fake::MouseEventKind;
using Seconds = std::chrono::duration<double>;

struct AdapterFixture : ::testing::Test {
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::shared_ptr<WindowManager> manager = create_game_window_manager(desktop);
};

TEST_F(AdapterFixture, WaitOnlyHandsSecondsToTheSleeper) {
    std::vector<double> slept;
    WindowActionsAdapter adapter(manager, [&](double seconds) { slept.push_back(seconds); });
    adapter.wait(0.5);
    adapter.wait(0.3);
    EXPECT_EQ(slept, (std::vector<double>{0.5, 0.3}));
    EXPECT_EQ(desktop->virtual_clock().total_slept(), platform::Clock::duration::zero());
    EXPECT_TRUE(desktop->input_log().empty());
}

TEST_F(AdapterFixture, DefaultSleeperUsesTheDesktopClock) {
    WindowActionsAdapter adapter(manager);
    adapter.wait(0.5);
    ASSERT_EQ(desktop->virtual_clock().sleeps().size(), 1U);
    EXPECT_DOUBLE_EQ(Seconds(desktop->virtual_clock().sleeps()[0]).count(), 0.5);
}

TEST_F(AdapterFixture, DragDefaultsAreStepFiftyNoCapNoCallback) {
    desktop->add_window({.title = "Norvane", .client_origin = {0, 0}, .client_size = {1920, 1080}});
    WindowActionsAdapter adapter(manager);
    // 1000 px at step 50 is 20 moves; any cap would shorten it.
    const auto result = adapter.progressive_drag(500, 1050, 500, 50);
    EXPECT_EQ(result, (core::DragResult{1000, false}));
    const auto log = desktop->input_log();
    ASSERT_EQ(log.size(), 2U + 20U + 1U);
    EXPECT_EQ(log[2].screen, (Point{500, 1000}));
    EXPECT_EQ(log[log.size() - 2].screen, (Point{500, 50}));
}

TEST_F(AdapterFixture, ForwardsToTheManagerAndServesEngines) {
    desktop->add_window(
        {.title = "Norvane", .client_origin = {100, 100}, .client_size = {320, 180}, .fill = {9, 8, 7}});
    WindowActionsAdapter adapter(manager);
    core::WindowActions& actions = adapter;
    core::ImageSource& source = adapter;

    EXPECT_TRUE(actions.target_exists());
    EXPECT_FALSE(actions.target_is_active());
    EXPECT_TRUE(actions.activate());
    EXPECT_TRUE(actions.target_is_active());
    EXPECT_FALSE(actions.restore());
    EXPECT_FALSE(actions.show());

    actions.click(10, 20);
    EXPECT_EQ(desktop->input_log().back().kind, MouseEventKind::click);
    EXPECT_EQ(desktop->input_log().back().screen, (Point{110, 120}));

    EXPECT_EQ(source.get_client_size(), (core::Size{320, 180}));
    // One capture, then crops are views of it.
    auto cached = core::InMemoryImageSource::cache_from(source);
    const cv::Mat crop = cached.screenshot(core::Region{{5, 5}, {15, 10}});
    EXPECT_EQ(crop.size(), cv::Size(10, 5));
    EXPECT_EQ(crop.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 8, 7));
    EXPECT_EQ(crop.data, cached.screenshot().ptr(5, 5));
}

TEST_F(AdapterFixture, ManagerErrorsPassThroughUnchanged) {
    WindowActionsAdapter adapter(manager, [](double) {});
    EXPECT_FALSE(adapter.target_exists());
    EXPECT_THROW((void)adapter.get_client_size(), core::WindowNotFoundError);
    EXPECT_THROW((void)adapter.screenshot(), core::WindowNotFoundError);
    EXPECT_THROW(adapter.click(0, 0), core::WindowNotFoundError);
    EXPECT_THROW((void)adapter.progressive_drag(0, 0, 10, 10), core::WindowNotFoundError);

    desktop->add_window({.title = "Norvane"});
    EXPECT_THROW((void)adapter.screenshot(core::Region{{5, 5}, {5, 9}}), std::invalid_argument);
}

} // namespace
} // namespace gemsight::window
