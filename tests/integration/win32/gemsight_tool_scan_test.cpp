// gemsight-tool.exe's live scan against the real game window on Windows: a whole scan over several
// pages with page flipping leaves every essence as the settings ask, checked against the game's
// own state file.
#include "sim_game_window.hpp"

#include "gemsight_tool/sim_session.hpp"
#include "state_file_inventory.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace gemsight::testing {
namespace {

bool has_line(const nlohmann::json& output, const std::string& text) {
    for (const auto& line : output["log"]) {
        if (line == text) {
            return true;
        }
    }
    return false;
}

TEST(Win32GemsightToolScan, LeavesEveryEssenceOfEveryPageAsTheSettingsAsk) {
    const int count = 100; // two whole pages of 45 and a partial third
    SimGameWindow game({.resolution = {1920, 1080}, .seed = 41, .count = count});
    ScratchDir dir;
    const settings::UserSetting setting;
    const auto config = dir.path() / "config.json";
    std::ofstream(config) << setting.to_json().dump(2);

    Win32ChildProcess tool(
        {gemsight_tool_path().string(), "scan", "--config", config.string(), "--page-flip", "on"});
    const auto exit_code = tool.wait_exit(300s);
    ASSERT_EQ(exit_code, 0) << tool.error_output();
    const auto output = nlohmann::json::parse(tool.all_output(), nullptr, false);
    ASSERT_FALSE(output.is_discarded()) << tool.all_output();

    const auto expected = tool::expected_scan(inventory_from_truth(game.initial()), setting,
                                              static_game_data(), static_cast<std::size_t>(count));
    const auto state = game.state().read();
    EXPECT_EQ(state["inventory"], inventory_json(expected.inventory));
    EXPECT_EQ(output["counts"], counts_json(expected.counts));
    EXPECT_EQ(output["total"], expected.total);
    EXPECT_TRUE(has_line(output, "已扫描完最后一页，基质扫描完成。")) << output["log"].dump(1);
    EXPECT_EQ(game.close(), 0);
}

} // namespace
} // namespace gemsight::testing
