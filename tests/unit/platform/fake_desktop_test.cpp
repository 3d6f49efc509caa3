#include "platform/fake/fake_desktop.hpp"

#include "platform/null/null_desktop.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace gemsight::platform::fake {
namespace {

using core::Point;
using core::Region;
using core::Size;

// A hosted app that paints a flat colour and records what reached it.
class RecordingApp : public FakeWindow {
public:
    cv::Mat render(Size client_size) override {
        rendered_sizes.push_back(client_size);
        return {client_size.height, client_size.width, CV_8UC3, cv::Scalar(10, 20, 30)};
    }
    void on_mouse_event(const MouseEvent& event) override { events.push_back(event); }

    std::vector<Size> rendered_sizes;
    std::vector<MouseEvent> events;
};

cv::Vec3b pixel_at(FakeDesktop& desktop, Point screen) {
    const ScreenBitmap bitmap = desktop.capture_screen({screen, {screen.x + 1, screen.y + 1}});
    return {bitmap.bits[0], bitmap.bits[1], bitmap.bits[2]};
}

TEST(FakeDesktop, HostedAppPaintsAndReceivesInputInClientCoordinates) {
    FakeDesktop desktop;
    auto app = std::make_shared<RecordingApp>();
    const auto game = desktop.add_window(
        {.title = "Norvane", .client_origin = {100, 50}, .client_size = {300, 200}, .app = app});

    EXPECT_EQ(pixel_at(desktop, {150, 60}), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(app->rendered_sizes.back(), (Size{300, 200}));

    // A press captures the window: moves and the release outside it still reach it.
    desktop.move_pointer({120, 70});
    desktop.left_press({120, 70});
    desktop.move_pointer({500, 500});
    desktop.left_release({500, 500});
    desktop.left_click({399, 249});
    desktop.left_click({400, 250}); // just outside: the bare desktop

    ASSERT_EQ(app->events.size(), 5U);
    EXPECT_EQ(app->events[0].client, (Point{20, 20}));
    EXPECT_EQ(app->events[1].kind, MouseEventKind::press);
    EXPECT_TRUE(app->events[1].left_button_down);
    EXPECT_EQ(app->events[2].client, (Point{400, 450}));
    EXPECT_EQ(app->events[3].kind, MouseEventKind::release);
    EXPECT_FALSE(app->events[3].left_button_down);
    EXPECT_EQ(app->events[4].client, (Point{299, 199}));
    const auto log = desktop.input_log();
    ASSERT_EQ(log.size(), 6U);
    EXPECT_EQ(log.back().target, 0U);
    EXPECT_EQ(log.back().screen, (Point{400, 250}));
    EXPECT_EQ(desktop.foreground_window(), game); // clicking a window activates it
}

TEST(FakeDesktop, StatesStackingAndFaults) {
    FakeDesktop desktop({.background = {1, 2, 3}});
    const auto below = desktop.add_window(
        {.title = "Below", .client_origin = {0, 0}, .client_size = {50, 50}, .fill = {0, 0, 200}});
    const auto above = desktop.add_window({.title = "Above",
                                           .client_origin = {25, 25},
                                           .client_size = {50, 50},
                                           .foreground = true,
                                           .fill = {0, 200, 0}});
    EXPECT_EQ(desktop.enum_windows(), (std::vector<WindowHandle>{above, below}));
    EXPECT_EQ(pixel_at(desktop, {30, 30}), cv::Vec3b(0, 200, 0));

    desktop.set_foreground(below); // comes to the top
    EXPECT_EQ(pixel_at(desktop, {30, 30}), cv::Vec3b(0, 0, 200));
    EXPECT_TRUE(desktop.is_foreground(below));
    desktop.lose_foreground();
    EXPECT_FALSE(desktop.is_foreground(below));

    // A minimised window is neither painted nor sized; restoring clears both states.
    desktop.set_minimized(below, true);
    desktop.set_maximized(below, true);
    EXPECT_EQ(pixel_at(desktop, {10, 10}), cv::Vec3b(1, 2, 3));
    EXPECT_EQ(desktop.get_client_rect(below), (ClientRect{0, 0, 0, 0}));
    desktop.restore(below);
    EXPECT_FALSE(desktop.is_minimized(below));
    EXPECT_FALSE(desktop.is_maximized(below));
    EXPECT_EQ(desktop.get_client_rect(below), (ClientRect{0, 0, 50, 50}));

    desktop.fail_captures("BitBlt failed");
    EXPECT_THROW((void)pixel_at(desktop, {0, 0}), PlatformError);
    desktop.fail_captures(std::nullopt);

    desktop.remove_window(below);
    EXPECT_FALSE(desktop.is_window(below));
    EXPECT_THROW((void)desktop.get_client_rect(below), PlatformError);
    EXPECT_EQ(desktop.find_window("Below"), 0U);
    EXPECT_EQ(desktop.find_window("Above"), above);
}

TEST(FakeDesktop, ThirtyTwoBitRowsCarryAFourthByte) {
    FakeDesktop desktop({.screen_size = {10, 10}, .bits_per_pixel = 32, .background = {7, 8, 9}});
    const ScreenBitmap bitmap = desktop.capture_screen({{0, 0}, {3, 2}});
    EXPECT_EQ(bitmap.bits_per_pixel, 32);
    ASSERT_EQ(bitmap.bits.size(), 3U * 4U * 2U);
    EXPECT_EQ(bitmap.bits[4], 7);
    EXPECT_EQ(bitmap.bits[7], 0xff);
    // Off-screen parts read as black.
    const ScreenBitmap off = desktop.capture_screen({{9, 9}, {11, 10}});
    EXPECT_EQ(off.bits[4], 0);
}

TEST(VirtualClock, SleepsAdvanceTimeInstantlyAndCallTheHook) {
    VirtualClock clock;
    const auto start = clock.now();
    std::vector<Clock::duration> seen;
    clock.set_sleep_hook([&](Clock::time_point now) { seen.push_back(now - start); });
    clock.sleep_seconds(0.5);
    clock.sleep_seconds(-1.0); // nothing to wait for
    clock.advance(std::chrono::seconds(2));
    clock.sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(clock.now() - start, std::chrono::milliseconds(2550));
    EXPECT_EQ(clock.total_slept(), std::chrono::milliseconds(550));
    EXPECT_EQ(clock.sleeps().size(), 2U);
    EXPECT_EQ(seen, (std::vector<Clock::duration>{std::chrono::milliseconds(500),
                                                  std::chrono::milliseconds(2550)}));
}

TEST(NullDesktop, HasNoWindowsAndRefusesPerWindowCalls) {
    NullDesktop desktop;
    EXPECT_TRUE(desktop.list_windows().empty());
    EXPECT_EQ(desktop.find_window("Norvane"), 0U);
    EXPECT_FALSE(desktop.is_window(1));
    EXPECT_THROW((void)desktop.get_client_rect(1), PlatformError);
    EXPECT_THROW((void)desktop.capture_screen({{0, 0}, {1, 1}}), PlatformError);
}

} // namespace
} // namespace gemsight::platform::fake
