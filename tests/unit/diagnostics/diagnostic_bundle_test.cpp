#include "diagnostics/diagnostic_bundle.hpp"

#include "sim/render/offline_renderer.hpp"
#include "unit/engines/engine_sim_fixture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gemsight::diagnostics {
namespace {

using nlohmann::ordered_json;

struct Frame {
    cv::Mat image;
    sim::Essence selected; // the game's truth
};

Frame render_selected(core::Size size, int selection) {
    const tool::SimWorld& world = testing::sim_world();
    sim::InventoryOptions inventory;
    inventory.seed = 17;
    inventory.count = 40;
    sim::NorvaneGame game = sim::NorvaneGame::generate(world.sim_data, inventory);
    game.set_screen(sim::Screen::essence);
    game.select(selection);
    Frame frame;
    frame.image = sim::render_offline(*world.renderer, game, size, {}).image.clone();
    frame.selected = *game.selected_essence();
    return frame;
}

preflight::PreflightReport a_preflight() {
    preflight::PreflightReport report;
    report.checked_at = "2026-12-18 01:02:03";
    preflight::CheckResult window;
    window.id = "window";
    window.reason = "ok";
    report.checks.push_back(window);
    return report;
}

// Every source present, the capture being `capture`.
DiagnosticSources full_sources(const cv::Mat& capture) {
    DiagnosticSources sources;
    sources.created_at = "2026-12-18 01:02:04";
    sources.build = {{"version", "1.2.3"}};
    sources.system = {{"operating_system", {{"name", "Linux"}}}};
    settings::UserSetting setting;
    setting.trash_weapon_ids = {"w1"};
    sources.settings = {setting.to_json(), {}};
    sources.process_settings = {ordered_json{{"dev_url", "http://localhost:3000"}, {"api_port", 325}}, {}};
    sources.preflight = {a_preflight(), {}};
    sources.preflight_origin = "the last run";
    sources.log = {NamedLog{"log_2026-12-18.log", {"line 1\nline 2\n", 14, false}}, {}};
    sources.latest_report = {NamedReport{"scan_20261218_010000", {{"name", "scan_20261218_010000"}}}, {}};
    sources.capture = {capture, {}};
    sources.recognition = testing::sim_world().ctx;
    sources.template_profile = {std::vector<BundleFile>{{"profile.json", R"({"version": 1, "name": "mine"})"},
                                                        {"attr_vigor.png", std::string("\x89PNG\0vigor", 10)},
                                                        {"已锁定.png", std::string("\x89PNG\0lock", 9)}},
                                {}};
    return sources;
}

std::map<std::string, std::string> by_name(const std::vector<BundleFile>& files) {
    std::map<std::string, std::string> out;
    for (const auto& file : files) {
        EXPECT_TRUE(out.emplace(file.name, file.data).second) << "twice: " << file.name;
    }
    return out;
}

std::vector<std::string> names_of(const std::vector<BundleFile>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.name);
    }
    return names;
}

cv::Mat decode(const std::string& png) {
    return cv::imdecode(std::vector<std::uint8_t>(png.begin(), png.end()), cv::IMREAD_UNCHANGED);
}

class BundleAtSize : public ::testing::TestWithParam<core::Size> {};

// File by file, checked against the game's own truth and the sources given, at sizes the layout
// scales differently.
TEST_P(BundleAtSize, HoldsEveryFileWithWhatItsSourceSays) {
    const core::Size size = GetParam();
    for (const int selection : {0, 7, 23}) {
        const Frame frame = render_selected(size, selection);
        const auto files = DiagnosticBundle(full_sources(frame.image)).files();
        EXPECT_EQ(names_of(files),
                  (std::vector<std::string>{
                      "README.txt", "about.json", "system.json", "settings/config.json",
                      "settings/process.json", "preflight.json", "logs/log_2026-12-18.log",
                      "reports/scan_20261218_010000.json", "game/capture.png", "game/layout_overlay.png",
                      "game/selected_essence.json", "template_profile/profile.json",
                      "template_profile/attr_vigor.png", "template_profile/已锁定.png"}));
        const auto file = by_name(files);

        // The README names each file it holds and what it does not hold, with the reason.
        const std::string& readme = file.at("README.txt");
        for (const auto& name : names_of(files)) {
            if (name != "README.txt") {
                EXPECT_NE(readme.find(name), std::string::npos) << name;
            }
        }
        EXPECT_NE(readme.find("the active template profile"), std::string::npos) << readme;
        EXPECT_EQ(readme.find("template_profile/:"), std::string::npos) << readme;
        // The profile's files byte for byte, binary ones included.
        EXPECT_EQ(file.at("template_profile/profile.json"), R"({"version": 1, "name": "mine"})");
        EXPECT_EQ(file.at("template_profile/attr_vigor.png"), std::string("\x89PNG\0vigor", 10));
        EXPECT_EQ(file.at("template_profile/已锁定.png"), std::string("\x89PNG\0lock", 9));
        EXPECT_NE(readme.find("nothing else of the desktop"), std::string::npos);

        EXPECT_EQ(ordered_json::parse(file.at("about.json"))["build"]["version"], "1.2.3");
        EXPECT_EQ(ordered_json::parse(file.at("settings/config.json"))["trash_weapon_ids"],
                  ordered_json::array({"w1"}));
        EXPECT_EQ(ordered_json::parse(file.at("preflight.json"))["checked_at"], "2026-12-18 01:02:03");
        EXPECT_EQ(file.at("logs/log_2026-12-18.log"), "line 1\nline 2\n");

        // The capture exactly as given; the overlay at the layout's logical size, with marks on it.
        const cv::Mat capture = decode(file.at("game/capture.png"));
        ASSERT_EQ(capture.size(), frame.image.size());
        EXPECT_EQ(cv::norm(capture, frame.image, cv::NORM_INF), 0.0);
        const cv::Mat overlay = decode(file.at("game/layout_overlay.png"));
        ASSERT_FALSE(overlay.empty());
        const double aspect = static_cast<double>(size.width) / size.height;
        const cv::Size logical = aspect >= 16.0 / 9.0 - 1e-9
                                     ? cv::Size(static_cast<int>(std::lround(1080 * aspect)), 1080)
                                     : cv::Size(1920, static_cast<int>(std::lround(1920 / aspect)));
        EXPECT_EQ(overlay.size(), logical);

        // The reading is the game's truth, and every region lists every template's score, best first.
        const auto essence = ordered_json::parse(file.at("game/selected_essence.json"));
        const auto& reading = essence["reading"];
        const auto& ctx = testing::sim_world().ctx;
        for (std::size_t row = 0; row < 3; ++row) {
            const auto& truth = frame.selected.stats[row];
            EXPECT_EQ(reading["stats"][row], truth ? ordered_json(*truth) : ordered_json(nullptr)) << row;
            const auto& level = frame.selected.levels[row];
            EXPECT_EQ(reading["levels"][row], level ? ordered_json(*level) : ordered_json(nullptr)) << row;
            const auto& scores = essence["stat_rows"]["rows"][row]["scores"];
            EXPECT_EQ(scores.size(), ctx.attr_recognizer->templates().size());
            for (std::size_t i = 1; i < scores.size(); ++i) {
                EXPECT_GE(scores[i - 1]["score"].get<double>(), scores[i]["score"].get<double>());
            }
            EXPECT_EQ(essence["stat_rows"]["rows"][row]["blank"], !truth.has_value());
            if (truth) {
                EXPECT_EQ(scores[0]["label"], *truth);
            }
        }
        EXPECT_EQ(reading["lock_button"], frame.selected.locked ? "已锁定" : "未锁定");
        EXPECT_EQ(reading["deprecate_button"], frame.selected.deprecated ? "已弃用" : "未弃用");
        EXPECT_EQ(reading["rarity"], sim::rarity_label(frame.selected.rarity));
        EXPECT_TRUE(reading["unreadable"].is_null());
        EXPECT_EQ(essence["scene"]["scores"][0]["label"], "Essence UI");
        EXPECT_EQ(essence["lock_button"]["scores"][0]["label"], reading["lock_button"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BundleAtSize,
                         ::testing::Values(core::Size{1920, 1080}, core::Size{2560, 1440},
                                           core::Size{1680, 1050}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(DiagnosticBundleTest, WithoutACaptureEverythingElseIsThereAndTheReadmeSaysWhy) {
    DiagnosticSources sources = full_sources(cv::Mat());
    sources.capture = missing_because<cv::Mat>("no game window titled \"Norvane\" was found");
    sources.latest_report = missing_because<NamedReport>("no scan report has been saved yet");
    sources.template_profile = missing_because<std::vector<BundleFile>>(
        "no template profile is active: recognition reads with the shipped templates");
    const auto files = DiagnosticBundle(sources).files();
    EXPECT_EQ(names_of(files), (std::vector<std::string>{"README.txt", "about.json", "system.json",
                                                         "settings/config.json", "settings/process.json",
                                                         "preflight.json", "logs/log_2026-12-18.log"}));
    const std::string& readme = files.front().data;
    for (const char* name : {"game/capture.png", "game/layout_overlay.png", "game/selected_essence.json"}) {
        EXPECT_NE(readme.find(std::string(name) + ": no game window titled \"Norvane\" was found"),
                  std::string::npos)
            << readme;
    }
    EXPECT_NE(readme.find("reports/: no scan report has been saved yet"), std::string::npos);
    EXPECT_NE(readme.find("template_profile/: no template profile is active: recognition reads with the "
                          "shipped templates"),
              std::string::npos)
        << readme;
}

// A part that cannot be rendered is left out with its reason; the rest of the bundle is still made.
TEST(DiagnosticBundleTest, APartThatCannotBeRenderedIsNotedAndTheRestIsKept) {
    const auto files = DiagnosticBundle(full_sources(cv::Mat())).files();
    const auto file = by_name(files);
    for (const char* name : {"game/capture.png", "game/layout_overlay.png", "game/selected_essence.json"}) {
        EXPECT_EQ(file.count(name), 0U) << name;
        EXPECT_NE(file.at("README.txt").find(std::string(name) + ": "), std::string::npos) << name;
    }
    for (const char* name : {"about.json", "system.json", "settings/config.json", "preflight.json"}) {
        EXPECT_EQ(file.count(name), 1U) << name;
    }
}

TEST(DiagnosticBundleTest, SecretsInTheSettingsAreMaskedAndListed) {
    DiagnosticSources sources = full_sources(cv::Mat());
    sources.capture = missing_because<cv::Mat>("none");
    sources.process_settings = {ordered_json{{"dev_url", "http://player:hunter2@localhost:3000/"},
                                             {"sync_token", "abc123"},
                                             {"api_port", 325}},
                                {}};
    const auto file = by_name(DiagnosticBundle(sources).files());
    const std::string& process = file.at("settings/process.json");
    EXPECT_EQ(process.find("hunter2"), std::string::npos);
    EXPECT_EQ(process.find("abc123"), std::string::npos);
    EXPECT_EQ(ordered_json::parse(process)["dev_url"], "http://***@localhost:3000/");
    EXPECT_EQ(ordered_json::parse(process)["api_port"], 325);
    const std::string& readme = file.at("README.txt");
    EXPECT_NE(readme.find("settings/process.json /dev_url"), std::string::npos) << readme;
    EXPECT_NE(readme.find("settings/process.json /sync_token"), std::string::npos) << readme;
    // Without secrets the README says there were none.
    const auto plain = by_name(DiagnosticBundle(full_sources(cv::Mat())).files());
    EXPECT_NE(plain.at("README.txt").find("None of the settings held such a value."), std::string::npos);
}

} // namespace
} // namespace gemsight::diagnostics
