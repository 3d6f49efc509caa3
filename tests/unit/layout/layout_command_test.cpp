#include "tool_runner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using gemsight::tool::testing::run_command;

auto run_layout(const std::vector<std::string>& args) {
    return run_command("layout", args);
}

TEST(LayoutCommandTest, PhysicalSizePrintsLogicalLayoutWithScale) {
    const auto result = run_layout({"--physical", "2560", "1440"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto json = nlohmann::ordered_json::parse(result.out);
    EXPECT_EQ(json.size(), 24U);
    EXPECT_EQ(json["logical"], nlohmann::json::parse("[1920,1080]"));
    EXPECT_DOUBLE_EQ(json["scale"].get<double>(), 0.75);
    EXPECT_EQ(json["RESOLUTION"], nlohmann::json::parse("[1920,1080]"));
    EXPECT_EQ(json["essence_icon_x_list"], nlohmann::json::parse("[124,279,435,590,746,901,1056,1212,1367]"));
    EXPECT_EQ(json["LOCK_BUTTON_ROI"], nlohmann::json::parse("[[1825,270],[1857,302]]"));
    EXPECT_EQ(json["STATS_LEVEL_ICON_POINTS"][0][0], nlohmann::json::parse("[1503,395]"));
}

TEST(LayoutCommandTest, LogicalSizePrintsOnlyTheMembers) {
    const auto result = run_layout({"--logical", "2560", "1080"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto json = nlohmann::ordered_json::parse(result.out);
    EXPECT_EQ(json.size(), 22U);
    EXPECT_FALSE(json.contains("scale"));
    EXPECT_EQ(json["LOCK_BUTTON_POS"], nlohmann::json::parse("[2479,286]"));
}

TEST(LayoutCommandTest, BadSizesExitWithCodeTwoAndAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--logical", "0", "1080"}, "Expected positive integers for width and height, got 0x1080"},
        {{"--physical", "1920", "-1"}, "physical_width and physical_height must be positive integers"},
        {{"--physical", "1", "2000000000"}, "too large"},
        {{"--logical", "19x20", "1080"}, "usage:"},
        {{"--logical", "1920"}, "usage:"},
        {{"--sideways", "1920", "1080"}, "usage:"},
    };
    for (const auto& c : cases) {
        const auto result = run_layout(c.args);
        EXPECT_EQ(result.exit_code, 2) << c.message;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

} // namespace
