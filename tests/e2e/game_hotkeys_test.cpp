// The whole system as a player meets it: the real gemsight and the real game window on a desktop of the
// test's own, driven only by key presses (XTest) and the program's own API. Every final state is checked
// against the game's state file and an expectation computed independently from the generated inventory.
#include "e2e/game_desktop.hpp"

#include "gemsight_tool/sim_session.hpp"
#include "sim/model/truth.hpp"
#include "state_file_inventory.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <csignal>
#include <regex>

namespace gemsight::e2e {
namespace {

using testing::counts_json;
using testing::inventory_from_truth;
using testing::inventory_json;
using testing::SimWindow;
using testing::SimWindowOptions;
using testing::static_game_data;

tool::ExpectedScan expect_scan(const SimWindow& game, const settings::UserSetting& setting,
                               std::size_t cells) {
    return tool::expected_scan(inventory_from_truth(game.initial()), setting, static_game_data(), cells);
}

std::vector<nlohmann::json> of_type(const std::vector<nlohmann::json>& events, const std::string& type) {
    std::vector<nlohmann::json> out;
    for (const auto& event : events) {
        if (event["type"] == type) {
            out.push_back(event);
        }
    }
    return out;
}

// The essence events tell the same story as the game: the states read before any click are the
// generated ones, and the buttons clicked turn them into the final ones.
void expect_events_agree(const std::vector<nlohmann::json>& essence_events,
                         const std::vector<sim::Essence>& initial,
                         const std::vector<sim::Essence>& final_inventory) {
    ASSERT_LE(essence_events.size(), initial.size());
    for (std::size_t i = 0; i < essence_events.size(); ++i) {
        const auto& event = essence_events[i];
        EXPECT_EQ(event["locked"], initial[i].locked) << "essence " << i << ": " << event.dump();
        EXPECT_EQ(event["deprecated"], initial[i].deprecated) << "essence " << i << ": " << event.dump();
        bool locked = initial[i].locked;
        bool deprecated = initial[i].deprecated;
        for (const auto& action : event["actions"]) {
            (action == "lock" ? locked : deprecated) = !(action == "lock" ? locked : deprecated);
        }
        EXPECT_EQ(locked, final_inventory[i].locked) << "essence " << i << ": " << event.dump();
        EXPECT_EQ(deprecated, final_inventory[i].deprecated) << "essence " << i << ": " << event.dump();
    }
}

bool selected_at_least(const nlohmann::json& state, int index) {
    return state["selected_index"].is_number_integer() && state["selected_index"].get<int>() >= index;
}

struct ScanCase {
    core::Size size;
    int count;
    int seed;
    // Settings posted through POST /api/config while the program runs (the defaults otherwise).
    bool settings_through_api;
};

class HotkeyScan : public ::testing::TestWithParam<ScanCase> {};

// "]" with the game in front runs a whole scan, page flips included, and every view of it agrees.
TEST_P(HotkeyScan, BracketScansTheInventoryAsTheSettingsAsk) {
    const ScanCase c = GetParam();
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    settings::UserSetting setting;
    if (c.settings_through_api) {
        // Trash is deprecated rather than unlocked, and a third of the weapons are not wanted at all.
        setting.trash_action = settings::Action::DEPRECATE;
        setting.treasure_action = settings::Action::LOCK_IF_NOT_DEPRECATED;
        const auto weapons = static_game_data().list_weapons();
        for (std::size_t i = 0; i < weapons.size(); i += 3) {
            setting.trash_weapon_ids.push_back(std::string(weapons[i].weapon_id));
        }
        ASSERT_EQ(desktop.post_json("/api/config", setting.to_json()), 200);
        EXPECT_EQ(desktop.get_json("/api/config"), nlohmann::json::parse(setting.to_json().dump()));
    }
    auto game = desktop.open_game({.resolution = c.size, .seed = c.seed, .count = c.count});
    EventStream events(desktop.port());

    desktop.press("]");
    const auto finished = events.until("task_finished");
    ASSERT_FALSE(finished.empty()) << desktop.gemsight().output();
    const auto expected = expect_scan(*game, setting, static_cast<std::size_t>(c.count));

    const auto state = game->state().read();
    EXPECT_EQ(state["inventory"], inventory_json(expected.inventory));
    const auto& end = finished.back();
    EXPECT_EQ(end["task_type"], "essence");
    EXPECT_EQ(end["reason"], "completed");
    EXPECT_EQ(end["total"], expected.total);
    EXPECT_EQ(end["counts"], counts_json(expected.counts));
    EXPECT_EQ(desktop.get_json("/api/weapon_essence_counts")["counts"], counts_json(expected.counts));
    EXPECT_EQ(desktop.get_json("/api/scanning_status")["is_running"], false);

    const auto essences = of_type(finished, "essence");
    EXPECT_EQ(essences.size(), static_cast<std::size_t>(c.count));
    expect_events_agree(essences, inventory_from_truth(game->initial()), expected.inventory);
    EXPECT_GE(of_type(finished, "page").size(), 2U) << "the inventory spans pages";

    // The start plays the enable cue; a scan that ends by itself plays none.
    auto& gemsight = desktop.gemsight();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex("Playing enable sound"))) << gemsight.output();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex(fmt::format("共扫描了 {} 个基质。", expected.total))))
        << gemsight.output();
    EXPECT_EQ(gemsight.output().find("Playing disable sound"), std::string::npos) << gemsight.output();
}

INSTANTIATE_TEST_SUITE_P(Sizes, HotkeyScan,
                         ::testing::Values(ScanCase{{1920, 1080}, 46, 41, false},
                                           ScanCase{{2560, 1440}, 47, 42, true}),
                         [](const auto& info) {
                             return fmt::format("{}x{}{}", info.param.size.width, info.param.size.height,
                                                info.param.settings_through_api ? "_SettingsFromApi" : "");
                         });

// A second "]" stops the scan it started within one cell; the counts still answer.
TEST(HotkeyStop, SecondBracketStopsTheScanWithinOneCell) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 43, .count = 30});
    EventStream events(desktop.port());
    desktop.press("]");
    ASSERT_FALSE(game->state().wait_for([](const auto& s) { return selected_at_least(s, 2); }, 60s).is_null())
        << desktop.gemsight().output();
    desktop.press("]");
    const auto finished = events.until("task_finished");
    ASSERT_FALSE(finished.empty()) << desktop.gemsight().output();
    EXPECT_EQ(finished.back()["reason"], "stopped");

    const auto state = game->state().read();
    const int last = state["selected_index"];
    EXPECT_LE(last, 3) << "at most the next cell's stop check had already passed";
    const auto expected = expect_scan(*game, settings::UserSetting{}, static_cast<std::size_t>(last + 1));
    EXPECT_EQ(state["inventory"], inventory_json(expected.inventory));
    EXPECT_EQ(desktop.get_json("/api/weapon_essence_counts")["counts"], counts_json(expected.counts));
    EXPECT_EQ(desktop.get_json("/api/scanning_status")["is_running"], false);
    EXPECT_TRUE(of_type(finished, "page").empty()) << "no page flip after the stop";
    // The start asked for the enable cue, the stop for the disable cue.
    auto& gemsight = desktop.gemsight();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex("Playing enable sound"))) << gemsight.output();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex("Playing disable sound"))) << gemsight.output();
}

// "]" with another program in front is refused by the window guard: the hotkey client warns of the
// 404 and the game sees nothing.
TEST(HotkeyGuard, BracketWithAnotherWindowInFrontMovesNothing) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 44, .count = 12});
    const OtherWindow other(desktop.display());
    desktop.press("]");
    auto& gemsight = desktop.gemsight();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex("发送请求到 \\S+/api/toggle_scanning 后发生错误：404")))
        << gemsight.output();
    EXPECT_NE(gemsight.output().find("前台窗口不是Norvane或 WebView，无法执行操作。"), std::string::npos);
    EXPECT_EQ(game->state().read(), game->initial());
    EXPECT_EQ(desktop.get_json("/api/scanning_status")["is_running"], false);
    EXPECT_EQ(active_window(desktop.display()), other.id()) << "the program did not pull the game forward";
}

// "[" reads the selected essence off the window and logs its verdict; nothing is clicked.
TEST(HotkeyRecognize, OpenBracketLogsTheVerdictWithoutAClick) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 45, .count = 10});
    desktop.press("[");
    auto& gemsight = desktop.gemsight();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex("已识别当前基质"), 30s)) << gemsight.output();
    EXPECT_TRUE(gemsight.wait_for_line(std::regex("这个基质是"), 10s)) << gemsight.output();
    EXPECT_EQ(game->state().read(), game->initial()) << "recognition clicks nothing";
}

// "\" runs the delivery claimer until the seeded ticket shows.
TEST(HotkeyClaim, BackslashFindsTheSeededTicket) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 6, .count = 0, .screen = "delivery"});
    EventStream events(desktop.port());
    desktop.press("\\");
    const auto finished = events.until("task_finished");
    ASSERT_FALSE(finished.empty()) << desktop.gemsight().output();
    EXPECT_EQ(finished.back()["task_type"], "delivery_claim");
    EXPECT_EQ(finished.back()["reason"], "completed") << desktop.gemsight().output();
    const auto state = game->state().read();
    EXPECT_EQ(state["delivery"]["has_ticket"], true);
    EXPECT_GE(state["delivery"]["refresh_count"], 1);
}

// A toggle stops whatever runs: "\" during an essence scan ends the scan and starts no claimer.
TEST(HotkeyClaim, BackslashDuringAScanStopsTheScan) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 46, .count = 30});
    EventStream events(desktop.port());
    desktop.press("]");
    ASSERT_FALSE(game->state().wait_for([](const auto& s) { return selected_at_least(s, 1); }, 60s).is_null())
        << desktop.gemsight().output();
    desktop.press("\\");
    const auto finished = events.until("task_finished");
    ASSERT_FALSE(finished.empty()) << desktop.gemsight().output();
    EXPECT_EQ(finished.back()["task_type"], "essence");
    EXPECT_EQ(finished.back()["reason"], "stopped");
    EXPECT_EQ(desktop.get_json("/api/scanning_status")["is_running"], false);
    EXPECT_TRUE(of_type(finished, "task_started").size() <= 1U);
    EXPECT_LE(game->state().read()["selected_index"].get<int>(), 2);
}

// The game closed in the middle of a scan: the worker ends on its own, the server keeps answering,
// and a scan of the reopened game runs to its end.
TEST(GameClosed, ScanEndsAndANewScanWorksAfterReopening) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 47, .count = 30});
    EventStream events(desktop.port());
    desktop.press("]");
    ASSERT_FALSE(game->state().wait_for([](const auto& s) { return selected_at_least(s, 2); }, 60s).is_null())
        << desktop.gemsight().output();
    EXPECT_EQ(game->stop(SIGTERM), 0);
    const auto finished = events.until("task_finished");
    ASSERT_FALSE(finished.empty()) << desktop.gemsight().output();
    // Between cells the foreground check notices the loss; a capture that meets the vanished window
    // ends the worker with its error instead. Either way the worker is gone.
    const std::string reason = finished.back()["reason"];
    if (reason == "window_lost") {
        EXPECT_TRUE(desktop.gemsight().wait_for_line(std::regex("Norvane窗口不在前台，停止基质扫描。")))
            << desktop.gemsight().output();
    } else {
        EXPECT_EQ(reason, "error") << desktop.gemsight().output();
    }
    EXPECT_EQ(desktop.get_json("/api/scanning_status")["is_running"], false);
    EXPECT_TRUE(desktop.get_json("/api/weapon_essence_counts")["counts"].is_object());

    auto reopened = desktop.open_game({.resolution = {1920, 1080}, .seed = 48, .count = 8});
    desktop.press("]");
    const auto second = events.until("task_finished");
    ASSERT_FALSE(second.empty()) << desktop.gemsight().output();
    EXPECT_EQ(second.back()["reason"], "completed") << desktop.gemsight().output();
    const auto expected = expect_scan(*reopened, settings::UserSetting{}, 8);
    EXPECT_EQ(reopened->state().read()["inventory"], inventory_json(expected.inventory));
}

// Alt+Delete ends the program with code 0 and lets go of every key it held.
TEST(HotkeyExit, AltDeleteExitsAndReleasesEveryGrab) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    platform::x11::ForeignKeyGrabber probe(desktop.display());
    EXPECT_FALSE(probe.grab("]")) << "the program holds its keys while it runs";
    desktop.press("alt+delete");
    auto& gemsight = desktop.gemsight();
    const auto code = gemsight.wait_exit(30s);
    ASSERT_TRUE(code.has_value()) << gemsight.output();
    EXPECT_EQ(*code, 0) << gemsight.output();
    for (const char* key : {"]", "[", "\\", "alt+delete"}) {
        EXPECT_TRUE(probe.grab(key)) << key << " is still held";
    }
}

} // namespace
} // namespace gemsight::e2e
