// gemsight-tool calibrate against `norvane-sim window` drawn in each shipped skin, at two sizes, in
// real time, checked against the game's own state file and the settings: before, a scan with the
// shipped templates makes no wrong click (in UMing none at all); the calibration changes no essence (the
// button essence clicked and back included) and names every stat that occurs right; after it, a scan with the
// profile ends with every essence exactly as the settings ask. A profile made at one size, scanning at the
// other, makes no wrong click.
#include "live_scan_support.hpp"

#include "gemsight_tool/sim_session.hpp"
#include "state_file_inventory.hpp"
#include "wiring/engine_factory.hpp"
#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"
#include "wiring/service_providers.hpp"

#include <fmt/format.h>

#include <csignal>
#include <set>

namespace gemsight::testing {
namespace {

constexpr int essence_count = 60; // a whole page and part of a second
constexpr int button_essence = 7; // selected at the start: not the walk's first
constexpr int seed = 29;

std::string shipped_skin(const std::string& name) {
    return (std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (name + ".json")).string();
}

SimWindowOptions skinned_window(const std::string& skin, core::Size size) {
    return {.resolution = size,
            .seed = seed,
            .count = essence_count,
            .extra_args = {"--skin", shipped_skin(skin), "--initial-select", std::to_string(button_essence)}};
}

std::string size_text(core::Size size) {
    return fmt::format("{}x{}", size.width, size.height);
}

std::set<std::string> occurring_stats(const nlohmann::json& state) {
    std::set<std::string> stats;
    for (const sim::Essence& essence : inventory_from_truth(state)) {
        for (const auto& stat : essence.stats) {
            if (stat) {
                stats.insert(*stat);
            }
        }
    }
    return stats;
}

// Drags the list back to its top as the dashboard's scroll-to-top does, reading the screen with the
// profile (the shipped scene template does not know the skin): the walk leaves it on the last page.
void scroll_list_to_top(SimWindow& game, const std::filesystem::path& profile_dir) {
    wiring::use_template_profile_dir(profile_dir);
    const auto manager = wiring::get_game_window_manager();
    const auto scroller = wiring::build_list_top_scroller(wiring::get_scanner_context_dep(), manager,
                                                          wiring::resolution_profile_for_window(*manager));
    const scanner::ScrollToTopResult result = scroller->scroll_to_top();
    wiring::use_template_profile_dir({});
    ASSERT_EQ(result.outcome, scanner::ScrollToTopOutcome::scrolled) << scanner::to_string(result.outcome);
    EXPECT_EQ(game.state().read()["grid"]["scroll_rows"], 0);
}

struct ScanOutcome {
    ClickTally tally;
    nlohmann::json output;
    std::size_t skipped = 0;
};

// A whole scan (page flipping on) of `game` as it stands, held against the settings' answer for the
// inventory it started with.
ScanOutcome scan(SimWindow& game, const ScratchDir& dir, const settings::UserSetting& setting,
                 const std::optional<std::filesystem::path>& profile_dir) {
    const nlohmann::json before = game.state().read();
    std::vector<std::string> args{"scan", "--config", write_settings(dir, setting).string(), "--page-flip",
                                  "on"};
    if (profile_dir) {
        args.insert(args.end(), {"--profile-dir", profile_dir->string()});
    }
    const auto run = run_tool(args, 300s);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const auto expected = tool::expected_scan(inventory_from_truth(before), setting, static_game_data(),
                                              static_cast<std::size_t>(essence_count));
    ScanOutcome outcome;
    outcome.output = run.output;
    outcome.tally = tally_clicks(before["inventory"], inventory_json(expected.inventory),
                                 game.state().read()["inventory"]);
    if (!run.output.is_discarded()) {
        outcome.skipped = cells_skipped(run.output);
    }
    return outcome;
}

// Calibrates the window as it stands into `profile_dir` and checks the summary against the game.
void calibrate(SimWindow& game, const std::filesystem::path& profile_dir) {
    const nlohmann::json before = game.state().read();
    const auto run = run_tool(
        {"calibrate", "--accept-suggestions", "--click-buttons", "--profile-dir", profile_dir.string()},
        300s);
    ASSERT_EQ(run.exit_code, 0) << run.errors << run.output.dump(1);
    const nlohmann::json& summary = run.output;
    SCOPED_TRACE(summary.dump(1));
    EXPECT_EQ(summary["completed"], true);
    EXPECT_EQ(summary["problems"], nlohmann::json::array());
    EXPECT_EQ(summary["scene_cut"], true);
    EXPECT_EQ(summary["essences_walked"], essence_count);
    EXPECT_EQ(summary["buttons"]["clicks"], 4);
    EXPECT_EQ(summary["buttons"]["essence_as_it_began"], true);
    // The game's own word: the button essence is as it began, and so is every other.
    const nlohmann::json after = game.state().read();
    EXPECT_EQ(after["inventory"], before["inventory"]);
    EXPECT_EQ(after["inventory"][button_essence], before["selected"]);

    std::set<std::string> labelled;
    for (const auto& group : summary["groups"]) {
        ASSERT_TRUE(group["stat_id"].is_string()) << group["message"];
        const std::string stat = group["stat_id"];
        EXPECT_EQ(group["verification"]["verified"], true) << stat;
        EXPECT_TRUE(labelled.insert(stat).second) << "two groups for " << stat;
    }
    EXPECT_EQ(labelled, occurring_stats(before));
    EXPECT_EQ(summary["not_seen_yet"].size(),
              static_game_data().list_stats().size() - occurring_stats(before).size());
    std::printf("calibration at %dx%d: %.1f s\n", after["resolution"][0].get<int>(),
                after["resolution"][1].get<int>(), summary.value("seconds", 0.0));
}

class LiveCalibration : public ::testing::TestWithParam<const char*> {};

TEST_P(LiveCalibration, ThenScansEndAsTheSettingsAskAtEverySize) {
    GEMSIGHT_REQUIRE_DISPLAY();
    const std::string skin = GetParam();
    const settings::UserSetting setting = lock_and_deprecate_setting(false);
    const core::Size sizes[] = {{1920, 1080}, {2560, 1440}};
    ScratchDir dir;
    for (const core::Size size : sizes) {
        SCOPED_TRACE(size_text(size));
        // Before: the shipped templates read this look right or not at all (an essence read only in
        // part is skipped), so no click goes where the settings do not ask for one; UMing they read
        // not at all, so there nothing is clicked. Noto they read where a name matches whole. Its own
        // game, so the calibration starts from the generated inventory.
        {
            SimWindow game(skinned_window(skin, size));
            const ScanOutcome before = scan(game, dir, setting, std::nullopt);
            EXPECT_EQ(before.tally.wrong, 0) << before.tally.details << before.output["log"].dump(1);
            if (skin == "uming_ink") {
                EXPECT_EQ(game.state().read()["inventory"], game.initial()["inventory"])
                    << before.tally.details << before.output["log"].dump(1);
            }
            EXPECT_EQ(game.stop(SIGTERM), 0);
        }
        SimWindow game(skinned_window(skin, size));
        const auto profile_dir = dir.path() / ("learnt_" + size_text(size));
        calibrate(game, profile_dir);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        scroll_list_to_top(game, profile_dir);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const ScanOutcome after = scan(game, dir, setting, profile_dir);
        EXPECT_TRUE(after.tally.exact())
            << after.tally.wrong << " wrong, " << after.tally.missed << " missed\n"
            << after.tally.details << after.output["log"].dump(1);
        EXPECT_EQ(after.skipped, 0U);
        const auto expected =
            tool::expected_scan(inventory_from_truth(game.initial()), setting, static_game_data(),
                                static_cast<std::size_t>(essence_count));
        EXPECT_EQ(game.state().read()["inventory"], inventory_json(expected.inventory));
        EXPECT_NE(inventory_json(expected.inventory), game.initial()["inventory"])
            << "the settings must ask for clicks, or the scan proves nothing";
        EXPECT_EQ(game.stop(SIGTERM), 0);
    }
    // Made at one size, used at the other: an essence may be read or skipped, never clicked wrong.
    for (std::size_t i = 0; i < 2; ++i) {
        const core::Size size = sizes[i];
        const auto profile_dir = dir.path() / ("learnt_" + size_text(sizes[1 - i]));
        SCOPED_TRACE(size_text(sizes[1 - i]) + " profile at " + size_text(size));
        SimWindow game(skinned_window(skin, size));
        const ScanOutcome crossed = scan(game, dir, setting, profile_dir);
        EXPECT_EQ(crossed.tally.wrong, 0) << crossed.tally.details << crossed.output["log"].dump(1);
        std::printf("%s profile at %s: %d missed, %zu skipped\n", size_text(sizes[1 - i]).c_str(),
                    size_text(size).c_str(), crossed.tally.missed, crossed.skipped);
        EXPECT_EQ(game.stop(SIGTERM), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, LiveCalibration, ::testing::Values("noto_slate", "uming_ink"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace gemsight::testing
