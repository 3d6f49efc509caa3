// The window-independent game host: the view key that decides redraws follows a drag in progress
// while the model (the state file's content) only changes once the list settles.
#include "sim/host/game_host.hpp"

#include "sim_test_support.hpp"

#include <gtest/gtest.h>

namespace gemsight::sim::testing {
namespace {

TEST(GameHost, ViewKeyFollowsTheDragWhileTheModelWaitsForTheRelease) {
    const core::Size size{1920, 1080};
    GameHost host(make_game(90), nullptr, size);
    const GameLayout layout(size);
    const auto truth_before = host.truth();
    const auto view_before = host.view_key();

    host.on_pointer(PointerAction::press, physical(layout, 750, 870));
    host.on_pointer(PointerAction::move, physical(layout, 750, 600));
    EXPECT_NE(host.view_key(), view_before) << "the list moves under the pointer: a redraw is due";
    EXPECT_EQ(host.truth(), truth_before) << "nothing has settled yet";

    host.on_pointer(PointerAction::release, physical(layout, 750, 600));
    EXPECT_NE(host.truth(), truth_before);
    EXPECT_GT(host.truth()["grid"]["scroll_rows"].get<int>(), 0);
}

TEST(GameHost, InputWithoutAClientAreaChangesNothing) {
    GameHost host(make_game(20), nullptr, {0, 0});
    const auto view_before = host.view_key();
    host.on_pointer(PointerAction::click, {100, 300});
    EXPECT_EQ(host.view_key(), view_before);
    EXPECT_TRUE(host.render({0, 0}).empty());
}

TEST(GameHost, RenderAdoptsTheSizeThatInputIsReadAt) {
    GameHost host(make_game(20), nullptr, {1920, 1080});
    const cv::Mat frame = host.render({1280, 720});
    EXPECT_EQ(frame.cols, 1280);
    EXPECT_EQ(frame.rows, 720);
    EXPECT_EQ(host.client_size(), (core::Size{1280, 720}));
    EXPECT_EQ(host.truth()["resolution"], nlohmann::ordered_json::array({1280, 720}));
}

} // namespace
} // namespace gemsight::sim::testing
