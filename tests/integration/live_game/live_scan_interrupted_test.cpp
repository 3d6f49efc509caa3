// A live scan that the player's hand or the window interrupts: the pointer moved or the window
// resized mid-scan stops the scan before its next click, with the line that says why, and nothing
// changes in the game after that moment (read back from the game's own state file).
#include "live_scan_support.hpp"

#include "gemsight_tool/sim_session.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "state_file_inventory.hpp"

#include <csignal>

namespace gemsight::testing {
namespace {

constexpr int inventory_count = 30;
// A click is answered only after this long, so the moment the game takes a click (seen in its state
// file) is well before the scan can have seen the answer and made its next click.
const std::vector<std::string> slow_answers{"--latency", "300-340"};

nlohmann::json expected_inventory(const nlohmann::json& initial_state, const settings::UserSetting& setting,
                                  std::size_t judged) {
    return inventory_json(
        tool::expected_scan(inventory_from_truth(initial_state), setting, static_game_data(), judged)
            .inventory);
}

// The first essence from `from` on that the settings change, or -1.
int first_to_change(const nlohmann::json& initial, const nlohmann::json& expected, std::size_t from) {
    for (std::size_t i = from; i < initial.size(); ++i) {
        if (initial[i] != expected[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ChildProcess start_scan(const ScratchDir& dir, const settings::UserSetting& setting) {
    return ChildProcess({gemsight_tool_path(), "scan", "--config", write_settings(dir, setting).string(),
                         "--page-flip", "off"});
}

TEST(LiveScanInterrupted, PointerMovedStopsTheScanBeforeItsNextClick) {
    GEMSIGHT_REQUIRE_DISPLAY();
    SimWindow game(
        {.resolution = {1920, 1080}, .seed = 27, .count = inventory_count, .extra_args = slow_answers});
    const auto setting = lock_and_deprecate_setting(true);
    const auto& initial = game.initial()["inventory"];
    // The hand moves just after the scan selects an essence whose button it would click next.
    const int in_hand =
        first_to_change(initial, expected_inventory(game.initial(), setting, inventory_count), 3);
    ASSERT_GE(in_hand, 0) << "the inventory holds an essence to change after the first three";
    ScratchDir dir;
    ChildProcess tool = start_scan(dir, setting);

    const auto selected =
        game.state().wait_for([&](const nlohmann::json& s) { return s["selected_index"] == in_hand; }, 90s);
    ASSERT_FALSE(selected.is_null()) << tool.error_output();
    auto desktop = platform::x11::X11Desktop::open();
    ASSERT_NE(desktop, nullptr);
    const auto pointer = desktop->pointer_position();
    ASSERT_TRUE(pointer.has_value());
    desktop->move_pointer({pointer->x + 40, pointer->y + 25});

    ASSERT_EQ(tool.wait_exit(60s), 0) << tool.error_output();
    const auto output = nlohmann::json::parse(tool.all_output());
    EXPECT_TRUE(has_line(output, "鼠标被移动了（玩家操作），停止操作，以免点错位置。"))
        << output["log"].dump(1);
    const auto final_state = game.state().read();
    EXPECT_EQ(final_state, selected) << "a click after the hand moved";
    // Before the hand moved, every essence was judged right; the one in hand and those after it are
    // as they started.
    const auto tally =
        tally_clicks(initial, expected_inventory(game.initial(), setting, in_hand), final_state["inventory"]);
    EXPECT_TRUE(tally.exact()) << tally.details << output["log"].dump(1);
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

TEST(LiveScanInterrupted, WindowResizedStopsTheScanBeforeItsNextClick) {
    GEMSIGHT_REQUIRE_DISPLAY();
    std::vector<std::string> game_args = slow_answers;
    game_args.insert(game_args.end(), {"--resize-after", "8", "1600x900"});
    SimWindow game(
        {.resolution = {1920, 1080}, .seed = 28, .count = inventory_count, .extra_args = game_args});
    const auto setting = lock_and_deprecate_setting(true);
    const auto& initial = game.initial()["inventory"];
    ScratchDir dir;
    ChildProcess tool = start_scan(dir, setting);

    // The game resizes its window as it takes the eighth click.
    const auto resized = game.state().wait_for(
        [](const nlohmann::json& s) {
            return s["resolution"] == nlohmann::json::array({1600, 900});
        },
        90s);
    ASSERT_FALSE(resized.is_null()) << tool.error_output();

    ASSERT_EQ(tool.wait_exit(60s), 0) << tool.error_output();
    const auto output = nlohmann::json::parse(tool.all_output());
    EXPECT_TRUE(has_line(output, "游戏窗口的位置或大小在操作中改变了，停止操作，以免点错位置。"))
        << output["log"].dump(1);
    const auto final_state = game.state().read();
    EXPECT_EQ(final_state, resized) << "a click after the window changed size";
    // The essences before the one in hand were judged right; the eighth click may have been that
    // essence's own button, so it is either as it started or as the settings ask.
    ASSERT_TRUE(final_state["selected_index"].is_number());
    const int in_hand = final_state["selected_index"];
    auto expected = expected_inventory(game.initial(), setting, in_hand);
    const auto judged_in_hand = expected_inventory(game.initial(), setting, in_hand + 1)[in_hand];
    if (final_state["inventory"][in_hand] == judged_in_hand) {
        expected[in_hand] = judged_in_hand;
    }
    const auto tally = tally_clicks(initial, expected, final_state["inventory"]);
    EXPECT_TRUE(tally.exact()) << tally.details << output["log"].dump(1);
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

} // namespace
} // namespace gemsight::testing
