#include "sim/host/norvane_window.hpp"

#include "sim_test_support.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace gemsight::sim {
namespace {

using platform::fake::FakeDesktop;

// The client area as the desktop shows it, copied into a BGR image.
cv::Mat capture_client(FakeDesktop& desktop, platform::WindowHandle window) {
    const auto rect = desktop.get_client_rect(window);
    const core::Point origin = desktop.client_to_screen(window, {0, 0});
    const auto bitmap = desktop.capture_screen({origin, {origin.x + rect.right, origin.y + rect.bottom}});
    const int bytes = bitmap.bits_per_pixel / 8;
    const int stride = (bitmap.width * bytes + 3) / 4 * 4;
    cv::Mat image(bitmap.height, bitmap.width, CV_8UC3);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const auto* p = &bitmap.bits[static_cast<std::size_t>(y * stride + x * bytes)];
            image.at<cv::Vec3b>(y, x) = {p[0], p[1], p[2]};
        }
    }
    return image;
}

class HostedGame : public ::testing::Test {
protected:
    FakeDesktop desktop_;
    std::shared_ptr<ScreenRenderer> renderer_ = std::make_shared<ScreenRenderer>();
};

TEST_F(HostedGame, ShowsItsFrameAndPlaysClicksAndDrags) {
    HostedNorvane game(desktop_, testing::make_game(100), {1280, 720}, {100, 50}, renderer_);
    ASSERT_EQ(desktop_.find_window("Norvane"), game.handle());
    EXPECT_EQ(desktop_.foreground_window(), game.handle());

    const cv::Mat captured = capture_client(desktop_, game.handle());
    const cv::Mat expected = game.with_game([&](NorvaneGame& g) {
        return renderer_->render(g, {1280, 720});
    });
    ASSERT_EQ(captured.size(), expected.size());
    EXPECT_EQ(cv::norm(captured, expected, cv::NORM_INF), 0.0);

    // Logical (279, 357) is row 1, column 1 of the grid; at 1280 x 720 the game draws it at 2/3 scale.
    desktop_.left_click({100 + 186, 50 + 238});
    EXPECT_EQ(game.with_game([](NorvaneGame& g) { return g.selected(); }), 10);
    desktop_.left_click({100 + 1226, 50 + 191}); // the lock button
    EXPECT_EQ(game.with_game([](NorvaneGame& g) { return g.inventory()[10].locked; }),
              !testing::make_game(100).inventory()[10].locked);

    // A full page drag, pressed, moved in steps and released through the desktop.
    desktop_.move_pointer({100 + 500, 50 + 580});
    desktop_.left_press({100 + 500, 50 + 580});
    for (int step = 1; step <= 16; ++step) {
        desktop_.move_pointer({100 + 500, 50 + 580 - step * 547 / 16});
    }
    desktop_.left_release({100 + 500, 50 + 580 - 547});
    EXPECT_EQ(game.with_game([](NorvaneGame& g) { return g.scroll_rows(); }), 5);
}

TEST_F(HostedGame, FaultsVanishLoseForegroundAndResize) {
    HostedNorvane game(desktop_, testing::make_game(100), {1920, 1080}, {0, 0}, renderer_);
    const auto handle = game.handle();

    game.lose_foreground();
    EXPECT_FALSE(desktop_.is_foreground(handle));
    EXPECT_TRUE(desktop_.is_window(handle));

    game.resize({2560, 1440});
    EXPECT_EQ(desktop_.get_client_rect(handle).right, 2560);
    EXPECT_EQ(capture_client(desktop_, handle).cols, 2560);
    desktop_.left_click({1201, 476}); // row 1, column 5 of the 2560 x 1440 grid
    EXPECT_EQ(game.with_game([](NorvaneGame& g) { return g.selected(); }), 14);

    game.vanish();
    EXPECT_FALSE(game.present());
    EXPECT_FALSE(desktop_.is_window(handle));
    EXPECT_EQ(desktop_.find_window("Norvane"), 0U);
}

} // namespace
} // namespace gemsight::sim
