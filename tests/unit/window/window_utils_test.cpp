#include "window/window_utils.hpp"

#include "platform/fake/fake_desktop.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <chrono>
#include <cmath>

namespace gemsight::window {
namespace {

using core::DragResult;
using core::Point;
using core::Region;
using platform::fake::FakeDesktop;
using platform::fake::FakeWindowSpec;
using platform::fake::MouseEvent;
using platform::fake::MouseEventKind;

std::vector<std::string> titles_of(FakeDesktop& desktop) {
    std::vector<std::string> out;
    for (const auto& w : desktop.list_windows()) {
        out.push_back(w.title);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lookup

TEST(GetSupportWindow, TitlePriorityAndExactMatching) {
    struct Case {
        const char* name;
        std::vector<std::string> open; // in enumeration order
        std::vector<std::string> wanted;
        int expected_index; // index into `open`, -1 for no window
    };
    const Case cases[] = {
        {"two identical titles: first in enumeration order", {"Norvane", "Norvane"}, {"Norvane"}, 0},
        {"only the second title open", {"Other", "B"}, {"A", "B"}, 1},
        {"earlier title wins over earlier window", {"B", "A"}, {"A", "B"}, 1},
        {"suffix or prefix does not match",
         {"Norvane - Launcher", "The Norvane", "norvane"},
         {"Norvane"},
         -1},
        {"no windows", {}, {"Norvane"}, -1},
        {"no titles", {"Norvane"}, {}, -1},
    };
    for (const auto& c : cases) {
        FakeDesktop desktop;
        std::vector<platform::WindowHandle> handles;
        for (const auto& title : c.open) {
            handles.push_back(desktop.add_window({.title = title}));
        }
        ASSERT_EQ(titles_of(desktop), c.open) << c.name;
        const auto found = get_support_window(desktop, c.wanted);
        if (c.expected_index < 0) {
            EXPECT_FALSE(found.has_value()) << c.name;
        } else {
            ASSERT_TRUE(found.has_value()) << c.name;
            EXPECT_EQ(found->handle, handles[static_cast<std::size_t>(c.expected_index)]) << c.name;
            EXPECT_EQ(found->title, c.open[static_cast<std::size_t>(c.expected_index)]) << c.name;
        }
    }
}

TEST(GetWindowHwnd, FallsBackToExactTitleThenSubstring) {
    FakeDesktop desktop;
    const auto launcher = desktop.add_window({.title = "Norvane Launcher v2"});
    const auto game = desktop.add_window({.title = "Norvane"});

    EXPECT_EQ(detail::get_window_hwnd(desktop, {game, "whatever"}), game);  // own handle wins
    EXPECT_EQ(detail::get_window_hwnd(desktop, {0, "Norvane"}), game);      // exact title first
    EXPECT_EQ(detail::get_window_hwnd(desktop, {0, "Launcher"}), launcher); // then substring

    for (const std::string title : {"Missing", ""}) {
        try {
            (void)detail::get_window_hwnd(desktop, {0, title});
            ADD_FAILURE() << "no error for '" << title << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot find hwnd of window Window(handle=0x0, title=\"" + title + "\")");
        }
    }
}

TEST(ClientGeometry, SizeAndScreenRectangleFollowTheWindow) {
    FakeDesktop desktop;
    const auto handle =
        desktop.add_window({.title = "Norvane", .client_origin = {100, 200}, .client_size = {640, 360}});
    const WindowObject window{handle, "Norvane"};
    EXPECT_EQ(get_client_size(desktop, window), (core::Size{640, 360}));
    EXPECT_EQ(detail::get_client_rect(desktop, window), (Region{{100, 200}, {740, 560}}));

    // Nothing is cached: a moved and resized window is followed, a minimised one reports zero.
    desktop.move_client_to(handle, {-50, 10});
    desktop.set_client_size(handle, {320, 180});
    EXPECT_EQ(detail::get_client_rect(desktop, window), (Region{{-50, 10}, {270, 190}}));
    desktop.set_minimized(handle, true);
    EXPECT_EQ(get_client_size(desktop, window), (core::Size{0, 0}));

    desktop.remove_window(handle);
    EXPECT_THROW((void)get_client_size(desktop, window), platform::PlatformError);
}

// ---------------------------------------------------------------------------------------------
// Capture

cv::Mat pattern(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.at<cv::Vec3b>(y, x) = {static_cast<uchar>(x * 7), static_cast<uchar>(y * 5),
                                         static_cast<uchar>(x + y)};
        }
    }
    return image;
}

class CaptureTest : public ::testing::TestWithParam<int> {};

// 13 pixels of 3 bytes leave a padded row, so the row arithmetic is exercised in both formats.
TEST_P(CaptureTest, ScreenFormatsYieldFreshThreeChannelImages) {
    FakeDesktop desktop({.bits_per_pixel = GetParam()});
    const cv::Mat content = pattern(13, 9);
    const auto handle = desktop.add_window(
        {.title = "Norvane", .client_origin = {30, 40}, .client_size = {13, 9}, .image = content});
    const WindowObject window{handle, "Norvane"};

    cv::Mat whole = screenshot_window(desktop, window);
    ASSERT_EQ(whole.type(), CV_8UC3);
    EXPECT_EQ(cv::norm(whole, content, cv::NORM_INF), 0.0);

    const cv::Mat corner = screenshot_window(desktop, window, Region{{0, 0}, {1, 1}});
    ASSERT_EQ(corner.size(), cv::Size(1, 1));
    EXPECT_EQ(corner.at<cv::Vec3b>(0, 0), content.at<cv::Vec3b>(0, 0));

    const cv::Mat part = screenshot_window(desktop, window, Region{{4, 2}, {11, 8}});
    EXPECT_EQ(cv::norm(part, content(cv::Rect(4, 2, 7, 6)), cv::NORM_INF), 0.0);

    // Each capture is the caller's own buffer.
    whole.setTo(cv::Scalar::all(255));
    EXPECT_EQ(cv::norm(screenshot_window(desktop, window), content, cv::NORM_INF), 0.0);
}

INSTANTIATE_TEST_SUITE_P(BitsPerPixel, CaptureTest, ::testing::Values(24, 32));

TEST(Capture, TakesWhatIsOnScreenAndIsNotClippedToTheClient) {
    FakeDesktop desktop({.background = {48, 48, 48}});
    const auto game = desktop.add_window(
        {.title = "Norvane", .client_origin = {10, 10}, .client_size = {20, 20}, .fill = {0, 0, 255}});
    desktop.add_window({.title = "Tooltip",
                        .client_origin = {25, 25},
                        .client_size = {10, 10},
                        .foreground = true,
                        .fill = {0, 255, 0}});
    const cv::Mat shot = screenshot_window(desktop, {game, "Norvane"}, Region{{0, 0}, {25, 25}});
    ASSERT_EQ(shot.size(), cv::Size(25, 25));
    EXPECT_EQ(shot.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(shot.at<cv::Vec3b>(16, 16), cv::Vec3b(0, 255, 0)); // the covering window
    EXPECT_EQ(shot.at<cv::Vec3b>(2, 22), cv::Vec3b(48, 48, 48)); // beyond the client: the desktop
}

TEST(Capture, EmptyOrInvertedRegionsAreRejectedBeforeCapturing) {
    FakeDesktop desktop;
    const auto game =
        desktop.add_window({.title = "Norvane", .client_origin = {100, 50}, .client_size = {64, 64}});
    desktop.fail_captures("must not be reached");
    struct Case {
        Region region;
        const char* message;
    };
    const Case cases[] = {
        {{{10, 10}, {10, 20}},
         "Try to screenshot with invalid rect: Region(p0=Point(x=110, y=60), p1=Point(x=110, y=70))"},
        {{{10, 10}, {20, 5}},
         "Try to screenshot with invalid rect: Region(p0=Point(x=110, y=60), p1=Point(x=120, y=55))"},
    };
    for (const auto& c : cases) {
        try {
            (void)screenshot_window(desktop, {game, "Norvane"}, c.region);
            ADD_FAILURE() << c.region;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_THROW((void)screenshot_window(desktop, {game, "Norvane"}), platform::PlatformError);
}

TEST(Capture, MalformedBitmapsAreRejected) {
    platform::ScreenBitmap bitmap{
        .width = 2, .height = 2, .bits_per_pixel = 16, .bits = std::vector<std::uint8_t>(8)};
    EXPECT_THROW((void)detail::bitmap_to_bgr(bitmap), std::runtime_error);
    bitmap.bits_per_pixel = 24;
    bitmap.bits.resize(15); // two rows need 2 * 8 bytes
    EXPECT_THROW((void)detail::bitmap_to_bgr(bitmap), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// Click

TEST(Click, LandsAtClientOriginPlusOffset) {
    FakeDesktop desktop;
    const auto game =
        desktop.add_window({.title = "Norvane", .client_origin = {100, 200}, .client_size = {800, 600}});
    click_on_window(desktop, {game, "Norvane"}, 15, 25);
    const auto log = desktop.input_log();
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].kind, MouseEventKind::click);
    EXPECT_EQ(log[0].screen, (Point{115, 225}));
    EXPECT_EQ(log[0].target, game);
    EXPECT_EQ(log[0].client, (Point{15, 25}));
    EXPECT_EQ(desktop.virtual_clock().total_slept(), platform::Clock::duration::zero());
}

// ---------------------------------------------------------------------------------------------
// Progressive drag

using Seconds = std::chrono::duration<double>;

struct DragCase {
    const char* name;
    Point client_origin;
    Point start;
    Point end;
    int step;
    double max_drag;
    int stop_after_index; // -1: never stop
    DragResult expected;
    std::vector<Point> expected_moves; // screen positions of the step moves, in order
};

std::vector<Point> vertical_moves(int x, double from, double per_step, int count) {
    std::vector<Point> moves;
    for (int i = 0; i < count; ++i) {
        moves.push_back({x, static_cast<int>(std::trunc(from + per_step * (i + 1)))});
    }
    return moves;
}

class DragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragTest, StepsDistanceAndEvents) {
    const DragCase& c = GetParam();
    // A second monitor left of the primary one gives the negative coordinates some cases need.
    FakeDesktop desktop({.screen_size = {6000, 3000}, .screen_origin = {-2000, 0}});
    const auto game = desktop.add_window(
        {.title = "Norvane", .client_origin = c.client_origin, .client_size = {2560, 1440}});
    std::vector<std::tuple<int, int, int>> calls;
    const core::DragStepCallback on_step = [&](int index, int x, int y) {
        calls.emplace_back(index, x, y);
        return index == c.stop_after_index;
    };

    const DragResult result = progressive_drag_on_window(desktop, {game, "Norvane"}, c.start.x, c.start.y,
                                                         c.end.x, c.end.y, c.step, c.max_drag, on_step);
    EXPECT_EQ(result, c.expected);

    const auto log = desktop.input_log();
    ASSERT_EQ(log.size(), c.expected_moves.size() + 3);
    const Point screen_start{c.client_origin.x + c.start.x, c.client_origin.y + c.start.y};
    EXPECT_EQ(log[0].kind, MouseEventKind::move);
    EXPECT_EQ(log[0].screen, screen_start);
    EXPECT_EQ(log[1].kind, MouseEventKind::press);
    EXPECT_EQ(log[1].screen, screen_start);
    for (std::size_t i = 0; i < c.expected_moves.size(); ++i) {
        EXPECT_EQ(log[i + 2].kind, MouseEventKind::move);
        EXPECT_EQ(log[i + 2].screen, c.expected_moves[i]) << "step " << i;
        // The callback sees each position just reached, in screen coordinates.
        EXPECT_EQ(calls[i],
                  std::make_tuple(static_cast<int>(i), c.expected_moves[i].x, c.expected_moves[i].y));
    }
    EXPECT_EQ(calls.size(), c.expected_moves.size());
    EXPECT_EQ(log.back().kind, MouseEventKind::release);
    EXPECT_FALSE(desktop.left_button_down());

    // 0.2 s after the press, 0.05 s per step, 0.5 s before the release.
    std::vector<double> expected_sleeps{0.2};
    expected_sleeps.insert(expected_sleeps.end(), c.expected_moves.size(), 0.05);
    expected_sleeps.push_back(0.5);
    const auto sleeps = desktop.virtual_clock().sleeps();
    ASSERT_EQ(sleeps.size(), expected_sleeps.size());
    for (std::size_t i = 0; i < sleeps.size(); ++i) {
        EXPECT_NEAR(Seconds(sleeps[i]).count(), expected_sleeps[i], 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DragTest,
    ::testing::Values(
        DragCase{"full_page_flip",
                 {0, 0},
                 {750, 870},
                 {750, 50},
                 50,
                 820,
                 -1,
                 {820, false},
                 vertical_moves(750, 870, -51.25, 16)},
        DragCase{"stopped_after_third_move",
                 {0, 0},
                 {750, 870},
                 {750, 50},
                 50,
                 820,
                 2,
                 {153, true},
                 vertical_moves(750, 870, -51.25, 3)},
        DragCase{"cap_shortens_along_the_line",
                 {0, 0},
                 {750, 870},
                 {750, 50},
                 50,
                 400,
                 -1,
                 {400, false},
                 vertical_moves(750, 870, -50, 8)},
        // 820 * 410.5 / 820 truncates to 410 pixels, the fractional cap gives 8 steps of 51.3125.
        DragCase{"fractional_cap",
                 {0, 0},
                 {750, 870},
                 {750, 50},
                 50,
                 410.5,
                 -1,
                 {410, false},
                 vertical_moves(750, 870, -410.0 / 8, 8)},
        DragCase{"start_equals_end", {0, 0}, {300, 300}, {300, 300}, 50, 0, -1, {0, false}, {{300, 300}}},
        DragCase{"callback_sees_screen_coordinates",
                 {100, 200},
                 {750, 870},
                 {750, 50},
                 50,
                 820,
                 0,
                 {51, true},
                 {{850, 1018}}},
        DragCase{"no_cap_and_a_step_longer_than_the_drag",
                 {0, 0},
                 {0, 0},
                 {0, 30},
                 50,
                 0,
                 -1,
                 {30, false},
                 {{0, 30}}},
        DragCase{"diagonal",
                 {0, 0},
                 {0, 0},
                 {300, 400},
                 50,
                 0,
                 -1,
                 {500, false},
                 {{30, 40},
                  {60, 80},
                  {90, 120},
                  {120, 160},
                  {150, 200},
                  {180, 240},
                  {210, 280},
                  {240, 320},
                  {270, 360},
                  {300, 400}}},
        // sqrt(2) * 100 = 141.42 is truncated to 141: two steps of 70.5.
        DragCase{
            "length_truncated", {0, 0}, {0, 0}, {100, 100}, 50, 0, -1, {141, false}, {{50, 50}, {100, 100}}},
        // Scaled physical drag of a 2560 x 1440 window: 16 steps of 68.3125.
        DragCase{"physical_drag",
                 {0, 0},
                 {1000, 1160},
                 {1000, 67},
                 67,
                 1093,
                 -1,
                 {1093, false},
                 vertical_moves(1000, 1160, -1093.0 / 16, 16)},
        // Negative screen coordinates are truncated toward zero: -997.5 becomes -997.
        DragCase{"truncation_toward_zero",
                 {-1000, 0},
                 {0, 0},
                 {5, 0},
                 2,
                 0,
                 -1,
                 {5, false},
                 {{-997, 0}, {-995, 0}}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST(Drag, ButtonIsReleasedWhenTheCallbackOrAMoveThrows) {
    FakeDesktop desktop;
    const auto game = desktop.add_window({.title = "Norvane", .client_size = {1000, 1000}});
    const WindowObject window{game, "Norvane"};

    const auto throwing = [](int index, int, int) -> bool {
        if (index == 1) {
            throw std::logic_error("scrollbar probe failed");
        }
        return false;
    };
    EXPECT_THROW(progressive_drag_on_window(desktop, window, 500, 900, 500, 100, 50, 0, throwing),
                 std::logic_error);
    EXPECT_FALSE(desktop.left_button_down());
    EXPECT_EQ(desktop.input_log().back().kind, MouseEventKind::release);
    EXPECT_NEAR(Seconds(desktop.virtual_clock().sleeps().back()).count(), 0.5, 1e-9);

    desktop.clear_input_log();
    int moves = 0;
    const int hook = desktop.add_input_hook([&](const MouseEvent& event) {
        if (event.kind == MouseEventKind::move && ++moves == 3) {
            throw platform::PlatformError("input blocked");
        }
    });
    EXPECT_THROW(progressive_drag_on_window(desktop, window, 500, 900, 500, 100), platform::PlatformError);
    desktop.remove_input_hook(hook);
    EXPECT_FALSE(desktop.left_button_down());
    EXPECT_EQ(desktop.input_log().back().kind, MouseEventKind::release);
}

TEST(Drag, NonPositiveStepFailsBeforeAnyInput) {
    FakeDesktop desktop;
    const auto game = desktop.add_window({.title = "Norvane"});
    for (const int step : {0, -50}) {
        EXPECT_THROW(progressive_drag_on_window(desktop, {game, "Norvane"}, 0, 0, 0, 100, step),
                     std::invalid_argument);
    }
    EXPECT_TRUE(desktop.input_log().empty());
}

} // namespace
} // namespace gemsight::window
