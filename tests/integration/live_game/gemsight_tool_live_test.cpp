// gemsight-tool's live commands against `norvane-sim window` in real time: whole scans leave every
// essence as the settings ask (checked against the game's own state file), SIGINT ends a scan
// within one cell, recognize --live and claim read the real window, and a missing window is refused.
#include "live_scan_support.hpp"

#include "gemsight_tool/sim_session.hpp"
#include "sim/model/truth.hpp"
#include "state_file_inventory.hpp"

#include <fmt/format.h>

#include <csignal>
#include <ostream>

namespace gemsight::testing {
namespace {

struct ScanCase {
    core::Size size;
    int count;
    int seed;
};

class LiveScan : public ::testing::TestWithParam<ScanCase> {};

// One page and a bit with page flipping on: the drag, the bottom probe and the last partial page
// all happen on the real window.
TEST_P(LiveScan, LeavesEveryEssenceAsTheSettingsAsk) {
    GEMSIGHT_REQUIRE_DISPLAY();
    const ScanCase c = GetParam();
    SimWindow game({.resolution = c.size, .seed = c.seed, .count = c.count});
    ScratchDir dir;
    const settings::UserSetting setting;
    const auto run =
        run_tool({"scan", "--config", write_settings(dir, setting).string(), "--page-flip", "on"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    ASSERT_FALSE(run.output.is_discarded());

    const auto expected = tool::expected_scan(inventory_from_truth(game.initial()), setting,
                                              static_game_data(), static_cast<std::size_t>(c.count));
    const auto state = game.state().read();
    EXPECT_EQ(state["inventory"], inventory_json(expected.inventory));
    EXPECT_EQ(run.output["counts"], counts_json(expected.counts));
    EXPECT_EQ(run.output["total"], expected.total);
    EXPECT_TRUE(has_line(run.output, "已扫描完最后一页，基质扫描完成。")) << run.output["log"].dump(1);
    EXPECT_TRUE(has_line(run.output, fmt::format("共扫描了 {} 个基质。", expected.total)));
    EXPECT_FALSE(run.output.contains("inventory")) << "the live output carries no simulator truth";
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LiveScan,
                         ::testing::Values(ScanCase{{1920, 1080}, 46, 21}, ScanCase{{2560, 1440}, 47, 22}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.size.width, info.param.size.height);
                         });

// The real window at the paces and with the faults that made scans click wrong: a slow game with
// another essence selected at the start (fixed waits), fast waits on a quick game whose panel
// changes are shown torn, and fast waits on a quick or very quick game at two sizes, each scan
// repeated: what went wrong there depended on how long the window took to draw a frame (a big window
// on a busy machine), so it showed in some runs only. Every essence must end exactly as the settings
// ask, none skipped.
struct PaceCase {
    std::string name;
    core::Size size;
    int count;
    int seed;
    settings::UserSetting setting;
    std::vector<std::string> game_args;
};

// Test lists name a case by its name, not by its bytes.
void PrintTo(const PaceCase& c, std::ostream* out) {
    *out << c.name;
}

class LivePace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(LivePace, EveryEssenceEndsAsTheSettingsAsk) {
    GEMSIGHT_REQUIRE_DISPLAY();
    const PaceCase& c = GetParam();
    SimWindow game({.resolution = c.size, .seed = c.seed, .count = c.count, .extra_args = c.game_args});
    ScratchDir dir;
    const auto run =
        run_tool({"scan", "--config", write_settings(dir, c.setting).string(), "--page-flip", "off"}, 300s);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    ASSERT_FALSE(run.output.is_discarded());
    // One page holds the whole inventory: every essence is visited and judged, in order.
    EXPECT_EQ(cells_visited(run.output), static_cast<std::size_t>(c.count)) << run.output["log"].dump(1);
    const auto expected = tool::expected_scan(inventory_from_truth(game.initial()), c.setting,
                                              static_game_data(), static_cast<std::size_t>(c.count));
    const auto state = game.state().read();
    const auto tally =
        tally_clicks(game.initial()["inventory"], inventory_json(expected.inventory), state["inventory"]);
    EXPECT_TRUE(tally.exact()) << tally.wrong << " wrong, " << tally.missed << " missed in "
                               << run.output.value("real_seconds", 0.0) << " s\n"
                               << tally.details << run.output["log"].dump(1);
    EXPECT_EQ(state["inventory"], inventory_json(expected.inventory));
    EXPECT_EQ(run.output["total"], expected.total);
    EXPECT_EQ(cells_skipped(run.output), 0u);
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

settings::UserSetting with_fast_scan(bool fast_scan) {
    settings::UserSetting setting;
    setting.fast_scan = fast_scan;
    return setting;
}

// A whole page per quick scan: 6 to 14 s each, so the twenty runs take about three minutes.
constexpr int quick_scan_count = 45;

std::vector<PaceCase> pace_cases() {
    std::vector<PaceCase> cases{
        {"Slow330to360AnotherSelected",
         {1920, 1080},
         30,
         23,
         with_fast_scan(false),
         {"--latency", "330-360", "--initial-select", "5"}},
        {"Fast30to120Torn",
         {1600, 900},
         30,
         24,
         with_fast_scan(true),
         {"--latency", "30-120", "--torn-frames", "0.3"}},
        {"Fast10to30", {2560, 1440}, 30, 25, with_fast_scan(true), {"--latency", "10-30"}},
    };
    // Fast waits on a quick game, treasures locked and trash deprecated unless locked, five runs of
    // each scan.
    struct Quick {
        const char* latency;
        const char* name;
    };
    constexpr int repeats = 5;
    int seed = 41;
    for (const Quick quick : {Quick{"30-120", "30to120"}, Quick{"10-30", "10to30"}}) {
        for (const core::Size size : {core::Size{1600, 900}, core::Size{2560, 1440}}) {
            for (int run = 1; run <= repeats; ++run) {
                cases.push_back(
                    {fmt::format("QuickFast{}At{}x{}Run{}", quick.name, size.width, size.height, run),
                     size,
                     quick_scan_count,
                     seed,
                     lock_and_deprecate_setting(true),
                     {"--latency", quick.latency}});
            }
            ++seed;
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Paces, LivePace, ::testing::ValuesIn(pace_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(LiveScanStop, SigintEndsTheScanWithinOneCell) {
    GEMSIGHT_REQUIRE_DISPLAY();
    SimWindow game({.resolution = {1920, 1080}, .seed = 23, .count = 45});
    ChildProcess tool({gemsight_tool_path(), "scan", "--page-flip", "on"});
    // The game's selection follows the scanner's clicks: essence 2 selected means cell 3 is in hand.
    const auto during =
        game.state().wait_for([](const nlohmann::json& s) { return s["selected_index"] == 2; }, 60s);
    ASSERT_FALSE(during.is_null()) << tool.error_output();
    tool.send_signal(SIGINT);
    ASSERT_EQ(tool.wait_exit(20s), 0) << tool.error_output();
    const auto output = nlohmann::json::parse(tool.all_output());

    const auto state = game.state().read();
    const int last = state["selected_index"];
    EXPECT_GE(last, 2);
    EXPECT_LE(last, 3) << "at most the next cell's stop check had already passed";
    const auto expected = tool::expected_scan(inventory_from_truth(game.initial()), settings::UserSetting{},
                                              static_game_data(), static_cast<std::size_t>(last + 1));
    EXPECT_EQ(state["inventory"], inventory_json(expected.inventory));
    EXPECT_EQ(output["total"], expected.total);
    EXPECT_TRUE(has_line(output, "基质扫描被中断，停止翻页操作。")) << output["log"].dump(1);
    EXPECT_FALSE(has_line(output, "开始渐进式拖动翻页..."));
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

TEST(LiveRecognize, ReadsTheSelectedEssenceOffTheWindow) {
    GEMSIGHT_REQUIRE_DISPLAY();
    SimWindow game({.resolution = {1920, 1080}, .seed = 31, .count = 10});
    const auto run = run_tool({"recognize", "--live"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const auto truth = tool::essence_data_from_truth(essence_from_truth(game.initial()["selected"]));
    const auto& essence = run.output["essence"];
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(essence["stats"][row], truth.stats[row] ? nlohmann::json(*truth.stats[row]) : nullptr);
        EXPECT_EQ(essence["levels"][row], truth.levels[row] ? nlohmann::json(*truth.levels[row]) : nullptr);
    }
    EXPECT_EQ(essence["rarity"], core::to_string(truth.rarity));
    EXPECT_EQ(essence["lock_label"], core::to_string(truth.lock_label));
    EXPECT_EQ(essence["abandon_label"], core::to_string(truth.abandon_label));
    EXPECT_EQ(game.state().read(), game.initial()) << "recognition clicks nothing";
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

TEST(LiveClaim, RefreshesTheJobListUntilTheTicketShows) {
    GEMSIGHT_REQUIRE_DISPLAY();
    SimWindow game({.resolution = {1920, 1080}, .seed = 6, .count = 0, .screen = "delivery"});
    const auto run = run_tool({"claim"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output["found"], true) << run.output.dump(1);
    const auto state = game.state().read();
    EXPECT_EQ(state["delivery"]["has_ticket"], true);
    EXPECT_GE(state["delivery"]["refresh_count"], 1);
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

// Runs with no game window: every live command refuses the way an automation request is refused.
TEST(LiveCommands, MissingWindowExitsOneWithTheNotFoundText) {
    GEMSIGHT_REQUIRE_DISPLAY();
    const std::string text =
        "Target window not found. Tried titles: Norvane 未检测到Norvane窗口，无法执行操作。";
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"scan"}, {"claim"}, {"recognize", "--live"}}) {
        const auto run = run_tool(args, 30s);
        EXPECT_EQ(run.exit_code, 1) << args.front();
        EXPECT_NE(run.errors.find(text), std::string::npos) << run.errors;
    }
}

} // namespace
} // namespace gemsight::testing
