// The options of `norvane-sim window`: the first selection, a resize after N clicks, torn frames,
// latencies of seconds and a skin, each with a clear error for a bad value.
#include "sim/app/window_options.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace gemsight::sim {
namespace {

WindowOptions parse(std::vector<std::string> extra) {
    std::vector<std::string> args{
        "--resolution", "1600x900",
        "--seed",       "4",
        "--count",      "60",
        "--data",       (std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return parse_window_options(args);
}

TEST(WindowOptions, InitialSelectionStartsTheGameOnThatEssence) {
    EXPECT_FALSE(parse({}).initial_select.has_value());
    EXPECT_EQ(make_window_game(parse({})).selected(), 0) << "the first essence, as always";
    EXPECT_EQ(make_window_game(parse({"--initial-select", "37"})).selected(), 37);
    EXPECT_EQ(make_window_game(parse({"--initial-select", "none"})).selected(), std::nullopt);
    for (const char* bad : {"60", "-2", "x", "3.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)parse({"--initial-select", bad}), std::invalid_argument);
    }
}

TEST(WindowOptions, SkinIsReadWhenTheOptionsAreParsed) {
    EXPECT_FALSE(parse({}).skin.has_value());
    EXPECT_EQ(make_window_renderer(parse({})), nullptr) << "the host's own renderer, the game's own look";
    const auto skins = std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins";
    const auto options = parse({"--skin", (skins / "uming_ink.json").string()});
    ASSERT_TRUE(options.skin.has_value());
    EXPECT_EQ(options.skin->text_scale, 1.1);
    EXPECT_FALSE(options.skin->look.icons.bin.empty());
    EXPECT_NE(make_window_renderer(options), nullptr);
    try {
        (void)parse({"--skin", (skins / "no_such_skin.json").string()});
        ADD_FAILURE() << "accepted a missing skin";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_skin.json"), std::string::npos) << e.what();
    }
}

TEST(WindowOptions, ResizeAfterTakesAClickCountAndASize) {
    const auto options = parse({"--resize-after", "3", "1280x720", "--latency", "2900-3000"});
    ASSERT_TRUE(options.resize_after.has_value());
    EXPECT_EQ(options.resize_after->clicks, 3);
    EXPECT_EQ(options.resize_after->size, (core::Size{1280, 720}));
    ASSERT_TRUE(options.latency.has_value());
    EXPECT_EQ(options.latency->max_ms, 3000) << "a game that stalls for seconds is a case to play";
    const std::vector<std::vector<std::string>> bad{
        {"--resize-after", "3"},
        {"--resize-after", "0", "1280x720"},
        {"--resize-after", "x", "1280x720"},
        {"--resize-after", "2", "1280"},
        {"--resize-after", "2", "1280x720", "--resize-after", "3", "800x600"}};
    for (const auto& args : bad) {
        EXPECT_THROW((void)parse(args), std::invalid_argument) << args.size();
    }
}

TEST(WindowOptions, TornFramesIsAFaultProbability) {
    EXPECT_EQ(parse({}).faults.torn_frames, 0.0);
    const auto options = parse({"--torn-frames", "0.25"});
    EXPECT_EQ(options.faults.torn_frames, 0.25);
    EXPECT_EQ(options.faults.seed, 4U) << "the fault stream follows the seed";
    EXPECT_THROW((void)parse({"--torn-frames", "1.5"}), std::invalid_argument);
    EXPECT_THROW((void)parse({"--torn-frames", "often"}), std::invalid_argument);
}

} // namespace
} // namespace gemsight::sim
