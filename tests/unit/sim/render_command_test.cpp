#include "sim/app/render_command.hpp"

#include "sim/model/truth.hpp"
#include "sim_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <sstream>

namespace gemsight::sim {
namespace {

class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("norvane_render_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::vector<std::string> args(std::vector<std::string> extra) const {
        std::vector<std::string> all = {
            "--data",  (std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources/data/v2").string(),
            "-o",      (dir_ / "out.png").string(),
            "--truth", (dir_ / "truth.json").string()};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
    std::filesystem::path dir_;
};

TEST_F(RenderCommand, WritesTheFrameAndItsTruth) {
    std::ostringstream out;
    ASSERT_EQ(run_render_command(
                  args({"--resolution", "2560x1440", "--seed", "5", "--count", "30", "--select", "7",
                        "--scroll-rows", "1", "--screen", "essence", "--noise", "2", "--jpeg", "90"}),
                  out),
              0);
    const cv::Mat image = cv::imread((dir_ / "out.png").string());
    EXPECT_EQ(image.cols, 2560);
    EXPECT_EQ(image.rows, 1440);

    std::ifstream in(dir_ / "truth.json");
    const auto truth = nlohmann::ordered_json::parse(in);
    EXPECT_EQ(truth["screen"], "essence");
    EXPECT_EQ(truth["resolution"], nlohmann::json::array({2560, 1440}));
    ASSERT_EQ(truth["inventory"].size(), 30U);
    EXPECT_EQ(truth["selected"], truth["inventory"][7]);
    EXPECT_EQ(truth["selected_index"], 7);

    // The same seed gives the same inventory as the library does.
    InventoryOptions options;
    options.count = 30;
    options.seed = 5;
    const auto inventory = generate_inventory(*testing::shared_data(), options);
    for (std::size_t i = 0; i < inventory.size(); ++i) {
        const auto& json = truth["inventory"][i];
        ASSERT_EQ(json, nlohmann::ordered_json(essence_to_json(inventory[i])));
        EXPECT_EQ(json.size(), 5U);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(json["stats"][row].is_null(), !inventory[i].stats[row].has_value());
            EXPECT_EQ(json["levels"][row].is_null(), !inventory[i].levels[row].has_value());
        }
        const std::string rarity = json["rarity"];
        EXPECT_TRUE(rarity == "5" || rarity == "4" || rarity == "other") << rarity;
    }
}

TEST_F(RenderCommand, RefusesBadArgumentsWithAClearMessage) {
    struct Case {
        std::vector<std::string> extra;
        std::string message;
    };
    const Case cases[] = {
        {{"--resolution", "1920by1080"}, "--resolution expects WxH"},
        {{"--resolution", "0x1080"}, "--resolution must be between"},
        {{"--resolution", "1920x1080", "--count", "ten"}, "--count expects a number"},
        {{"--resolution", "1920x1080", "--count", "-4"}, "--count must not be negative"},
        {{"--resolution", "1920x1080", "--count", "5", "--select", "5"}, "outside the inventory"},
        {{"--resolution", "1920x1080", "--screen", "map"}, "unknown screen 'map'"},
        {{"--resolution", "1920x1080", "--jpeg", "101"}, "JPEG quality"},
        {{"--resolution", "1920x1080", "--noise", "-1"}, "noise sigma"},
        {{"--resolution", "1920x1080", "--colour", "red"}, "unknown option '--colour'"},
        {{"--resolution"}, "--resolution needs a value"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        try {
            (void)run_render_command(args(c.extra), out);
            ADD_FAILURE() << "accepted " << c.extra.front();
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out.png")) << "nothing written for " << c.message;
    }
    std::ostringstream out;
    EXPECT_THROW((void)run_render_command({"--resolution", "1920x1080", "--data", (dir_ / "none").string(),
                                           "-o", (dir_ / "x.png").string()},
                                          out),
                 std::runtime_error);
}

TEST_F(RenderCommand, SkinRedrawsTheFrameAndABadOneWritesNothing) {
    const std::string skin =
        (std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / "uming_ink.json").string();
    const std::vector<std::string> frame{"--resolution", "1280x720", "--seed", "5", "--count", "20"};
    std::ostringstream out;
    ASSERT_EQ(run_render_command(args(frame), out), 0);
    const cv::Mat plain = cv::imread((dir_ / "out.png").string());
    std::vector<std::string> skinned = frame;
    skinned.insert(skinned.end(), {"--skin", skin});
    ASSERT_EQ(run_render_command(args(skinned), out), 0);
    const cv::Mat drawn = cv::imread((dir_ / "out.png").string());
    ASSERT_EQ(drawn.size(), plain.size());
    EXPECT_GT(cv::norm(drawn, plain, cv::NORM_L1), 0.0);

    std::filesystem::remove(dir_ / "out.png");
    std::ofstream(dir_ / "bad_skin.json") << R"({"text_scale": 2})";
    std::vector<std::string> bad = frame;
    bad.insert(bad.end(), {"--skin", (dir_ / "bad_skin.json").string()});
    try {
        (void)run_render_command(args(bad), out);
        ADD_FAILURE() << "accepted a text scale of 2";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("key 'text_scale'"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.png"));
}

} // namespace
} // namespace gemsight::sim
