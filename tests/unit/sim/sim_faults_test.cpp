// The simulator's hard cases: unknown stats in the inventory, ignored clicks, a lagging panel and
// notification banners, each from its own random stream and each visible where a scanner looks.
#include "sim/model/sim_faults.hpp"

#include "sim/app/render_command.hpp"
#include "sim/host/game_host.hpp"
#include "sim_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gemsight::sim::testing {
namespace {

std::vector<Essence> inventory(std::uint64_t seed, int count, double unknown_stat) {
    InventoryOptions options;
    options.seed = seed;
    options.count = count;
    options.unknown_stat_share = unknown_stat;
    return generate_inventory(*shared_data(), options);
}

TEST(UnknownStats, OnlyTheDrawnEssencesChangeAndEachInOneRow) {
    const auto plain = inventory(5, 400, 0.0);
    const auto hard = inventory(5, 400, 0.2);
    EXPECT_EQ(inventory(5, 400, 0.2), hard) << "seed, count and share decide the inventory";
    ASSERT_EQ(plain.size(), hard.size());
    int changed = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == hard[i]) {
            continue;
        }
        ++changed;
        int unknown_rows = 0;
        for (std::size_t row = 0; row < 3; ++row) {
            const auto& stat = hard[i].stats[row];
            if (stat && shared_data()->find_stat(*stat) == nullptr) {
                ++unknown_rows;
                EXPECT_TRUE(hard[i].levels[row].has_value());
            } else {
                EXPECT_EQ(stat, plain[i].stats[row]);
            }
        }
        EXPECT_EQ(unknown_rows, 1) << "essence " << i;
        EXPECT_EQ(hard[i].rarity, plain[i].rarity);
        EXPECT_EQ(hard[i].locked, plain[i].locked);
    }
    EXPECT_GT(changed, 40);
    EXPECT_LT(changed, 120);
    EXPECT_THROW((void)inventory(5, 10, 1.5), std::invalid_argument);
}

TEST(UnknownStats, NamesShareNoKnownName) {
    for (const auto& name : unknown_stat_names()) {
        for (const auto& stat : shared_data()->stats()) {
            EXPECT_EQ(name.find(stat.name), std::string::npos) << name << " contains " << stat.name;
            EXPECT_NE(name, stat.id);
        }
    }
}

TEST(FaultInjector, SameSeedSameFaultsAndBadProbabilitiesRefused) {
    const auto draws = [](std::uint64_t seed) {
        FaultInjector faults({.toast = 0.5, .drop_clicks = 0.5, .late_panel = 0.5, .seed = seed});
        std::string trace;
        for (int i = 0; i < 40; ++i) {
            trace += faults.drop_click() ? "d" : "-";
            faults.click_taken(Essence{}, true);
            trace += faults.next_frame().key() + ";";
        }
        return trace;
    };
    EXPECT_EQ(draws(3), draws(3));
    EXPECT_NE(draws(3), draws(4));
    for (const double bad : {-0.1, 1.01, std::nan("")}) {
        EXPECT_THROW(FaultInjector({.toast = bad}), std::invalid_argument);
        EXPECT_THROW(FaultInjector({.drop_clicks = bad}), std::invalid_argument);
        EXPECT_THROW(FaultInjector({.late_panel = bad}), std::invalid_argument);
    }
    FaultInjector none;
    EXPECT_FALSE(none.drop_click());
    none.click_taken(Essence{}, true);
    EXPECT_TRUE(none.next_frame().empty());
}

// The selected index and lock state after a click on the lock button and on the second card.
struct HostProbe {
    const core::Size size{1920, 1080};
    const GameLayout layout{size};
    core::Point lock() const {
        const UiRect button = layout.lock_button();
        return physical(layout, (button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
    }
    core::Point second_card() const {
        const UiRect card = layout.card_rect(1, GameLayout::first_card_y);
        return physical(layout, (card.x0 + card.x1) / 2, (card.y0 + card.y1) / 2);
    }
};

TEST(GameHostFaults, ADroppedClickChangesNothingAndLeavesNoButtonHeld) {
    const HostProbe probe;
    GameHost host(make_game(20), nullptr, probe.size, {.drop_clicks = 1.0});
    const auto before = host.truth();
    host.on_pointer(PointerAction::click, probe.lock());
    host.on_pointer(PointerAction::press, probe.second_card());
    host.on_pointer(PointerAction::release, probe.second_card());
    EXPECT_EQ(host.truth(), before);
    EXPECT_FALSE(host.with_game([](NorvaneGame& game) { return game.click_pending(); }));
}

TEST(GameHostFaults, ALatePanelShowsTheOldEssenceForOneFrame) {
    const HostProbe probe;
    GameHost plain(make_game(20), nullptr, probe.size);
    GameHost late(make_game(20), nullptr, probe.size, {.late_panel = 1.0});
    const UiRect panel = probe.layout.panel();
    const cv::Rect panel_pixels(probe.layout.to_physical(panel.x0), probe.layout.to_physical(panel.y0),
                                probe.layout.to_physical(panel.width()),
                                probe.layout.to_physical(panel.height()));
    const cv::Mat old_panel = plain.render(probe.size)(panel_pixels).clone();
    plain.on_pointer(PointerAction::click, probe.second_card());
    late.on_pointer(PointerAction::click, probe.second_card());
    const cv::Mat new_panel = plain.render(probe.size)(panel_pixels).clone();
    ASSERT_GT(cv::norm(old_panel, new_panel, cv::NORM_L1), 0.0);

    EXPECT_EQ(late.truth()["selected_index"], 1) << "the model moved on at once";
    EXPECT_EQ(cv::norm(late.render(probe.size)(panel_pixels), old_panel, cv::NORM_L1), 0.0);
    EXPECT_EQ(cv::norm(late.render(probe.size)(panel_pixels), new_panel, cv::NORM_L1), 0.0);
}

TEST(GameHostFaults, ABannerCoversPartOfThePanelForAFewFrames) {
    const HostProbe probe;
    GameHost plain(make_game(20), nullptr, probe.size);
    GameHost banner(make_game(20), nullptr, probe.size, {.toast = 1.0, .seed = 9});
    plain.on_pointer(PointerAction::click, probe.second_card());
    banner.on_pointer(PointerAction::click, probe.second_card());
    const cv::Mat clean = plain.render(probe.size);
    int covered_frames = 0;
    for (int frame = 0; frame < FaultInjector::toast_frames_max + 1; ++frame) {
        const cv::Mat shown = banner.render(probe.size);
        cv::Mat difference;
        cv::absdiff(shown, clean, difference);
        cv::Mat grey;
        cv::extractChannel(difference, grey, 0);
        const cv::Rect changed = cv::boundingRect(grey > 0);
        if (changed.area() == 0) {
            break;
        }
        ++covered_frames;
        const UiRect panel = probe.layout.panel();
        EXPECT_GE(changed.x, probe.layout.to_physical(panel.x0) - 1);
        EXPECT_LE(changed.height, probe.layout.to_physical(FaultInjector::toast_height) + 2);
    }
    EXPECT_GE(covered_frames, 1);
    EXPECT_LE(covered_frames, FaultInjector::toast_frames_max);
}

TEST(RenderCommandFaults, TheBannerIsInTheTruthAndBadValuesAreRefused) {
    const auto dir = std::filesystem::temp_directory_path() / "gemsight_sim_faults_render";
    std::filesystem::create_directories(dir);
    const std::string data =
        (std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2").string();
    std::ostringstream out;
    const std::vector<std::string> args{"--resolution",
                                        "1280x720",
                                        "--seed",
                                        "4",
                                        "--count",
                                        "10",
                                        "--data",
                                        data,
                                        "--toast",
                                        "1",
                                        "--unknown-stat",
                                        "1",
                                        "--drop-clicks",
                                        "0.5",
                                        "--late-panel",
                                        "0.5",
                                        "--torn-frames",
                                        "0.5",
                                        "-o",
                                        (dir / "frame.png").string(),
                                        "--truth",
                                        (dir / "truth.json").string()};
    ASSERT_EQ(run_render_command(args, out), 0);
    const auto truth = nlohmann::json::parse(std::ifstream(dir / "truth.json"));
    EXPECT_TRUE(truth.contains("toast"));
    int unknown = 0;
    for (const auto& essence : truth["inventory"]) {
        for (const auto& stat : essence["stats"]) {
            unknown +=
                !stat.is_null() && shared_data()->find_stat(stat.get<std::string>()) == nullptr ? 1 : 0;
        }
    }
    EXPECT_EQ(unknown, 10);
    for (const char* option :
         {"--toast", "--unknown-stat", "--drop-clicks", "--late-panel", "--torn-frames"}) {
        for (const char* bad : {"2", "-1", "x"}) {
            const std::vector<std::string> bad_args{
                "--resolution", "64x64", option, bad, "-o", (dir / "bad.png").string()};
            EXPECT_THROW((void)run_render_command(bad_args, out), std::invalid_argument)
                << option << " " << bad;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gemsight::sim::testing
