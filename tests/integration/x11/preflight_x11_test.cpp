// The capture checks on real X11 captures: the simulated game's frame shown in a window titled
// "Norvane" on a private Xvfb with openbox, captured through the X11 desktop (XShm) as the program
// captures the game, plain, black (what exclusive fullscreen or protected content leaves) and washed
// out (an SDR capture of an HDR desktop).
#include "preflight/preflight_runner.hpp"

#include "platform/x11/x11_desktop.hpp"
#include "private_x_server.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "test_window.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace gemsight::preflight {
namespace {

using platform::x11::X11Desktop;

enum class Look { plain, black, hdr_washed };

cv::Mat game_frame(core::Size size, Look look) {
    auto data =
        std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    sim::NorvaneGame game = sim::NorvaneGame::generate(data, {.count = 30, .seed = 4});
    game.select(5);
    cv::Mat frame = sim::render_offline(game, size).image.clone();
    if (look == Look::black) {
        frame.setTo(cv::Scalar(2, 2, 2));
    } else if (look == Look::hdr_washed) {
        frame.convertTo(frame, -1, 0.6, 90.0);
    }
    return frame;
}

struct Expected {
    std::string capture_reason;
    CheckStatus capture;
    CheckStatus screen;
    CheckStatus templates;
};

TEST(PreflightOnX11, CaptureChecksOnRealCapturesOfTheGameWindow) {
    testing::PrivateXServer server({.width = 2000, .height = 1200, .window_manager = true});
    if (!server.running()) {
        if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
            FAIL() << "the test script promised an X server, but: " << server.reason();
        }
        GTEST_SKIP() << "needs an X server: " << server.reason() << " (run under scripts/test)";
    }
    testing::TestClient client(server.display_name());
    const auto desktop = X11Desktop::open({.display_name = server.display_name()});
    ASSERT_NE(desktop, nullptr);
    auto manager = std::make_shared<window::WindowManager>(desktop, std::vector<std::string>{"Norvane"});
    DesktopGameWindowProbe probe(manager);
    const PreflightMatchers matchers = wiring::get_preflight_matchers();
    const std::map<Look, Expected> expected = {
        {Look::plain, {"ok", CheckStatus::ok, CheckStatus::ok, CheckStatus::ok}},
        {Look::black, {"black", CheckStatus::fail, CheckStatus::warn, CheckStatus::warn}},
        {Look::hdr_washed, {"washed_out", CheckStatus::warn, CheckStatus::ok, CheckStatus::ok}},
    };
    for (const core::Size size : {core::Size{1920, 1080}, core::Size{1600, 900}, core::Size{1280, 720}}) {
        const auto window = client.create_window({.title = "Norvane",
                                                  .x = 0,
                                                  .y = 0,
                                                  .width = size.width,
                                                  .height = size.height,
                                                  .decorated = false});
        for (const auto& [look, want] : expected) {
            SCOPED_TRACE(::testing::Message() << size << " look " << static_cast<int>(look));
            client.put_image(window, game_frame(size, look));
            const PreflightReport report =
                run_preflight(probe, PreflightScreen::essence, matchers, {}, *wiring::get_static_game_data());
            ASSERT_TRUE(report.find("window")->details["found"].get<bool>()) << report.to_json().dump(2);
            EXPECT_EQ(report.find("client_size")->status, CheckStatus::ok);
            EXPECT_EQ(report.find("display_scaling")->status, CheckStatus::ok);
            EXPECT_EQ(report.find("capture")->status, want.capture) << report.to_json().dump(2);
            EXPECT_EQ(report.find("capture")->reason, want.capture_reason);
            EXPECT_EQ(report.find("screen")->status, want.screen);
            EXPECT_EQ(report.find("templates")->status, want.templates);
        }
        client.destroy_window(window);
        ASSERT_TRUE(client.wait_until([&] { return !manager->target_exists(); }));
    }
}

} // namespace
} // namespace gemsight::preflight
