#include "preflight/preflight_runner.hpp"

#include "core/utf8_path.hpp"
#include "profiles/template_profile_store.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/render/offline_renderer.hpp"
#include "sim/render/skin.hpp"
#include "unit/engines/engine_sim_fixture.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::preflight {
namespace {

using Statuses = std::map<std::string, CheckStatus>;

PreflightMatchers matchers_of(const tool::SimWorld& world) {
    PreflightMatchers matchers;
    matchers.screens.essence_scene =
        std::make_shared<const QuietTemplateMatcher<core::UISceneLabel>>(world.ctx.ui_scene_recognizer);
    matchers.screens.delivery_scene = std::make_shared<const QuietTemplateMatcher<core::DeliverySceneLabel>>(
        world.delivery_scene_recognizer);
    matchers.stats = std::make_shared<const QuietTemplateMatcher<std::string>>(world.ctx.attr_recognizer);
    return matchers;
}

const PreflightMatchers& matchers() {
    static const PreflightMatchers shared = matchers_of(testing::sim_world());
    return shared;
}

// What the game shows and how the capture reaches us.
enum class Condition {
    clean,
    black,         // exclusive fullscreen or protected content: a nearly black capture
    hdr_washed,    // an SDR capture of an HDR desktop: blacks lifted, range squeezed
    brighter,      // every channel 60 levels brighter
    other_screen,  // the player is on another screen of the game
    no_selection,  // the inventory shows no selected essence
    unknown_stats, // every essence carries a stat the templates do not know (after a game update)
    other_font,    // the game draws its text with another font and colours than the templates
};

std::string condition_name(Condition condition) {
    switch (condition) {
    case Condition::clean:
        return "Clean";
    case Condition::black:
        return "Black";
    case Condition::hdr_washed:
        return "HdrWashed";
    case Condition::brighter:
        return "Brighter";
    case Condition::other_screen:
        return "OtherScreen";
    case Condition::no_selection:
        return "NoSelection";
    case Condition::unknown_stats:
        return "UnknownStats";
    case Condition::other_font:
        return "OtherFont";
    }
    return "Unknown";
}

std::filesystem::path skin_file(const std::string& skin) {
    return std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (skin + ".json");
}

struct Frame {
    cv::Mat image;
    std::optional<sim::Essence> selected; // the game's truth
};

Frame render(Condition condition, sim::Screen screen, core::Size size, int selection = 3) {
    const tool::SimWorld& world = testing::sim_world();
    sim::InventoryOptions inventory;
    inventory.seed = 11;
    inventory.count = 40;
    inventory.unknown_stat_share = condition == Condition::unknown_stats ? 1.0 : 0.0;
    sim::NorvaneGame game = sim::NorvaneGame::generate(world.sim_data, inventory);
    game.set_screen(condition == Condition::other_screen ? sim::Screen::other : screen);
    game.select(condition == Condition::no_selection ? std::nullopt : std::optional<int>(selection));
    sim::Degradation degradation;
    if (condition == Condition::black) {
        degradation.brightness = -250;
        degradation.noise_sigma = 2.0;
    } else if (condition == Condition::brighter) {
        degradation.brightness = 60;
    }
    std::shared_ptr<sim::ScreenRenderer> renderer = world.renderer;
    if (condition == Condition::other_font) {
        renderer = std::make_shared<sim::ScreenRenderer>(sim::load_skin(skin_file("noto_slate")));
    }
    Frame frame;
    frame.image = sim::render_offline(*renderer, game, size, degradation).image.clone();
    if (condition == Condition::hdr_washed) {
        frame.image.convertTo(frame.image, -1, 0.6, 90.0);
    }
    if (const sim::Essence* essence = game.selected_essence()) {
        frame.selected = *essence;
    }
    return frame;
}

// A desktop whose game window shows the frame, and the probe the program uses over it.
// Each row the templates check read is the stat the game drew there (its truth); a blank row reads
// as empty where the case asks for that.
void expect_rows_read_as_drawn(const CheckResult& templates, const Frame& frame, bool blank_rows_read_empty) {
    const auto& rows = templates.details["rows"];
    for (std::size_t row = 0; row < 3; ++row) {
        const auto& truth = frame.selected->stats[row];
        if (truth) {
            EXPECT_EQ(rows[row]["best_stat"], *truth) << row;
        } else if (blank_rows_read_empty) {
            EXPECT_EQ(rows[row]["state"], "empty") << row;
        }
    }
}

struct GameDesktop {
    platform::fake::FakeDesktop desktop;
    platform::WindowHandle game = 0;
    std::shared_ptr<window::WindowManager> manager;
    std::optional<WindowDpi> dpi;
    DesktopGameWindowProbe probe;

    explicit GameDesktop(const cv::Mat& image)
        : desktop(platform::fake::FakeDesktop::Options{.screen_size = {3840, 2160}}),
          game(desktop.add_window({.title = "Norvane",
                                   .client_size = {image.cols, image.rows},
                                   .foreground = true,
                                   .image = image})),
          manager(std::make_shared<window::WindowManager>(
              std::shared_ptr<platform::Desktop>(&desktop, [](platform::Desktop*) {}),
              std::vector<std::string>{"Norvane"})),
          probe(manager, [this](platform::WindowHandle) { return dpi; }) {}

    PreflightReport run(PreflightScreen screen, const settings::UserSetting& setting = {}) {
        return run_with(matchers(), screen, setting);
    }
    PreflightReport run_with(const PreflightMatchers& with, PreflightScreen screen = PreflightScreen::essence,
                             const settings::UserSetting& setting = {}) {
        return run_preflight(probe, screen, with, setting, *testing::sim_world().static_game_data);
    }
};

Statuses statuses_of(const PreflightReport& report) {
    Statuses statuses;
    for (const auto& check : report.checks) {
        statuses[check.id] = check.status;
    }
    return statuses;
}

// Every check ok except the ones named.
Statuses ok_except(const Statuses& exceptions) {
    Statuses statuses{{"window", CheckStatus::ok},          {"client_size", CheckStatus::ok},
                      {"display_scaling", CheckStatus::ok}, {"capture", CheckStatus::ok},
                      {"screen", CheckStatus::ok},          {"templates", CheckStatus::ok},
                      {"list_position", CheckStatus::ok},   {"settings", CheckStatus::ok}};
    for (const auto& [id, status] : exceptions) {
        statuses[id] = status;
    }
    return statuses;
}

struct ConditionCase {
    Condition condition;
    Statuses expected;
    std::map<std::string, std::string> reasons; // the reason of the checks that fire
};

const std::vector<ConditionCase> CONDITIONS = {
    {Condition::clean, ok_except({}), {}},
    {Condition::black,
     ok_except({{"capture", CheckStatus::fail},
                {"screen", CheckStatus::warn},
                {"templates", CheckStatus::warn},
                {"list_position", CheckStatus::warn}}),
     {{"capture", "black"},
      {"screen", "not_checked"},
      {"templates", "not_checked"},
      {"list_position", "not_checked"}}},
    {Condition::hdr_washed, ok_except({{"capture", CheckStatus::warn}}), {{"capture", "washed_out"}}},
    {Condition::brighter, ok_except({{"capture", CheckStatus::warn}}), {{"capture", "washed_out"}}},
    {Condition::other_screen,
     ok_except({{"screen", CheckStatus::fail},
                {"templates", CheckStatus::warn},
                {"list_position", CheckStatus::warn}}),
     {{"screen", "wrong_screen"}, {"templates", "not_checked"}, {"list_position", "not_checked"}}},
    {Condition::no_selection,
     ok_except({{"templates", CheckStatus::warn}}),
     {{"templates", "no_essence_selected"}}},
    {Condition::unknown_stats,
     ok_except({{"templates", CheckStatus::fail}}),
     {{"templates", "text_mismatch"}}},
};

// Wide, 16:9 at three scales and a narrow one.
const std::vector<core::Size> SIZES = {{1920, 1080}, {2560, 1440}, {1280, 720}, {1680, 1050}};

class PreflightOnSimulatedCaptures : public ::testing::TestWithParam<std::tuple<ConditionCase, core::Size>> {
};

TEST_P(PreflightOnSimulatedCaptures, EachCheckFiresOnItsConditionOnly) {
    const auto& [c, size] = GetParam();
    const Frame frame = render(c.condition, sim::Screen::essence, size);
    GameDesktop game(frame.image);
    const PreflightReport report = game.run(PreflightScreen::essence);

    EXPECT_EQ(statuses_of(report), c.expected) << report.to_json().dump(2);
    for (const auto& [id, reason] : c.reasons) {
        ASSERT_NE(report.find(id), nullptr);
        EXPECT_EQ(report.find(id)->reason, reason) << id;
    }
    for (const auto& check : report.checks) {
        EXPECT_FALSE(check.message.zh_cn.empty()) << check.id;
        EXPECT_FALSE(check.message.en.empty()) << check.id;
        // Whatever is not ok says what to do, unless the check merely could not look.
        if (check.status != CheckStatus::ok && !check.skipped) {
            ASSERT_TRUE(check.fix.has_value()) << check.id;
            EXPECT_FALSE(check.fix->zh_cn.empty());
            EXPECT_FALSE(check.fix->en.empty());
        }
    }
    // Where the stats read, they are the selected essence's own, from the game's truth.
    if (c.condition == Condition::clean || c.condition == Condition::hdr_washed ||
        c.condition == Condition::brighter) {
        ASSERT_TRUE(frame.selected);
        const auto& rows = report.find("templates")->details["rows"];
        for (std::size_t row = 0; row < 3; ++row) {
            const auto& truth = frame.selected->stats[row];
            EXPECT_EQ(rows[row]["state"], truth ? "read" : "empty") << row;
            if (truth) {
                EXPECT_EQ(rows[row]["best_stat"], *truth) << row;
            }
        }
    }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<ConditionCase, core::Size>>& info) {
    const ConditionCase& c = std::get<0>(info.param);
    const core::Size size = std::get<1>(info.param);
    return fmt::format("{}_{}x{}", condition_name(c.condition), size.width, size.height);
}

INSTANTIATE_TEST_SUITE_P(ConditionsAndSizes, PreflightOnSimulatedCaptures,
                         ::testing::Combine(::testing::ValuesIn(CONDITIONS), ::testing::ValuesIn(SIZES)),
                         case_name);

// Another font reads anywhere from confidently to not at all: the check may pass it only where every
// row it reads is the essence's own stat (from the game's truth), and must ask for a calibration
// where a row matches no template.
TEST(PreflightTemplates, AnotherFontEitherReadsRightOrAsksForCalibration) {
    int mismatches = 0;
    int cases = 0;
    for (const core::Size size : SIZES) {
        for (int selection = 0; selection < 12; ++selection) {
            SCOPED_TRACE(fmt::format("{}x{} essence {}", size.width, size.height, selection));
            const Frame frame = render(Condition::other_font, sim::Screen::essence, size, selection);
            GameDesktop game(frame.image);
            const PreflightReport report = game.run(PreflightScreen::essence);
            const CheckResult& templates = *report.find("templates");
            if (templates.skipped) {
                continue; // the skin's title did not pass as the essence screen: the screen check says so
            }
            ++cases;
            if (templates.reason == "text_mismatch") {
                ++mismatches;
                EXPECT_EQ(templates.status, CheckStatus::fail);
                EXPECT_NE(templates.fix->en.find("Calibrate"), std::string::npos);
                continue;
            }
            ASSERT_EQ(templates.status, CheckStatus::ok) << templates.reason;
            expect_rows_read_as_drawn(templates, frame, /*blank_rows_read_empty=*/false);
        }
    }
    EXPECT_GT(cases, 0);
    EXPECT_GT(mismatches, 0) << "another font never made a row unreadable";
}

TEST(PreflightDeliveryScreen, TheDeliveryListPassesAndTheEssenceScreenDoesNot) {
    for (const core::Size size : SIZES) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        GameDesktop on_delivery(render(Condition::clean, sim::Screen::delivery, size).image);
        const PreflightReport delivery = on_delivery.run(PreflightScreen::delivery);
        EXPECT_EQ(statuses_of(delivery), ok_except({}));
        EXPECT_EQ(delivery.find("templates")->reason, "not_applicable");
        EXPECT_EQ(delivery.find("settings")->reason, "not_applicable");
        EXPECT_EQ(delivery.find("list_position")->reason, "not_applicable");

        GameDesktop on_essence(render(Condition::clean, sim::Screen::essence, size).image);
        const PreflightReport wrong = on_essence.run(PreflightScreen::delivery);
        EXPECT_EQ(statuses_of(wrong), ok_except({{"screen", CheckStatus::fail}}));
        // ... and the other way round.
        EXPECT_EQ(statuses_of(on_delivery.run(PreflightScreen::essence)),
                  ok_except({{"screen", CheckStatus::fail},
                             {"templates", CheckStatus::warn},
                             {"list_position", CheckStatus::warn}}));
    }
}

TEST(PreflightSizes, BelowTheSmallestFailsNamingItAndOddRatiosWarn) {
    struct SizeCase {
        core::Size size;
        CheckStatus status;
    };
    for (const SizeCase& c :
         {SizeCase{{800, 450}, CheckStatus::fail}, SizeCase{{900, 700}, CheckStatus::fail},
          SizeCase{{960, 540}, CheckStatus::ok}, SizeCase{{2400, 600}, CheckStatus::warn}}) {
        SCOPED_TRACE(fmt::format("{}x{}", c.size.width, c.size.height));
        GameDesktop game(render(Condition::clean, sim::Screen::essence, c.size).image);
        const PreflightReport report = game.run(PreflightScreen::essence);
        EXPECT_EQ(report.find("client_size")->status, c.status);
        if (c.status == CheckStatus::fail) {
            EXPECT_NE(report.find("client_size")->message.en.find("960x540"), std::string::npos);
        }
    }
}

TEST(PreflightWindow, StatesOfTheGameWindow) {
    const cv::Mat image = render(Condition::clean, sim::Screen::essence, {1920, 1080}).image;
    {
        GameDesktop game(image);
        game.desktop.remove_window(game.game);
        const PreflightReport report = game.run(PreflightScreen::essence);
        EXPECT_EQ(report.find("window")->status, CheckStatus::fail);
        EXPECT_EQ(report.find("window")->reason, "not_found");
        for (const char* id :
             {"client_size", "display_scaling", "capture", "screen", "templates", "list_position"}) {
            EXPECT_TRUE(report.find(id)->skipped) << id;
            EXPECT_EQ(report.find(id)->status, CheckStatus::warn) << id;
        }
        // The settings do not need the window.
        EXPECT_EQ(report.find("settings")->status, CheckStatus::ok);
        EXPECT_EQ(game.desktop.capture_count(), 0);
    }
    {
        GameDesktop game(image);
        game.desktop.set_minimized(game.game, true);
        const PreflightReport report = game.run(PreflightScreen::essence);
        EXPECT_EQ(report.find("window")->status, CheckStatus::fail);
        EXPECT_EQ(report.find("window")->reason, "minimised");
        EXPECT_TRUE(report.find("capture")->skipped);
        // Preflight only looks: the window stays minimised.
        EXPECT_TRUE(game.desktop.is_minimized(game.game));
    }
    {
        GameDesktop game(image);
        game.desktop.lose_foreground();
        const PreflightReport report = game.run(PreflightScreen::essence);
        EXPECT_EQ(statuses_of(report), ok_except({{"window", CheckStatus::warn}}));
        EXPECT_EQ(report.find("window")->reason, "behind");
        EXPECT_EQ(game.desktop.foreground_window(), 0u);
        EXPECT_TRUE(game.desktop.input_log().empty());
    }
    {
        GameDesktop game(image);
        game.desktop.fail_captures("BitBlt failed: access denied");
        const PreflightReport report = game.run(PreflightScreen::essence);
        EXPECT_EQ(statuses_of(report), ok_except({{"capture", CheckStatus::fail},
                                                  {"display_scaling", CheckStatus::warn},
                                                  {"screen", CheckStatus::warn},
                                                  {"templates", CheckStatus::warn},
                                                  {"list_position", CheckStatus::warn}}));
        EXPECT_EQ(report.find("capture")->reason, "capture_failed");
        EXPECT_NE(report.find("capture")->message.en.find("access denied"), std::string::npos);
    }
}

TEST(PreflightWindow, OneCapturePerRunAndTheWindowsDpiIsJudged) {
    GameDesktop game(render(Condition::clean, sim::Screen::essence, {2560, 1440}).image);
    game.dpi = WindowDpi{96, 144};
    const PreflightReport report = game.run(PreflightScreen::essence);
    EXPECT_EQ(game.desktop.capture_count(), 1);
    EXPECT_EQ(statuses_of(report), ok_except({{"display_scaling", CheckStatus::warn}}));
    EXPECT_EQ(report.find("display_scaling")->reason, "dpi_mismatch");
}

TEST(PreflightReportJson, CarriesEveryCheckInOrderWithBothLanguages) {
    GameDesktop game(render(Condition::black, sim::Screen::essence, {1920, 1080}).image);
    const nlohmann::ordered_json json = game.run(PreflightScreen::essence).to_json();
    EXPECT_EQ(json["screen"], "essence");
    EXPECT_EQ(json["status"], "fail");
    EXPECT_TRUE(json["elapsed_ms"].is_number());
    EXPECT_TRUE(json["checked_at"].is_string());
    std::vector<std::string> ids;
    for (const auto& check : json["checks"]) {
        ids.push_back(check["id"]);
        for (const char* key : {"status", "reason", "skipped", "message", "fix", "details"}) {
            EXPECT_TRUE(check.contains(key)) << check["id"] << " " << key;
        }
        EXPECT_TRUE(check["message"]["zh-CN"].is_string());
        EXPECT_TRUE(check["message"]["en"].is_string());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"window", "client_size", "display_scaling", "capture", "screen",
                                             "templates", "list_position", "settings"}));
    const auto& capture = json["checks"][3];
    EXPECT_EQ(capture["status"], "fail");
    EXPECT_NE(capture["fix"]["en"].get<std::string>().find("borderless windowed mode"), std::string::npos);
    EXPECT_NE(capture["fix"]["en"].get<std::string>().find("overlays"), std::string::npos);
}

// The game drawn in a skin, essence `selection` selected.
Frame render_skinned(const std::string& skin, core::Size size, int selection) {
    sim::InventoryOptions inventory;
    inventory.seed = 11;
    inventory.count = 40;
    sim::NorvaneGame game = sim::NorvaneGame::generate(testing::sim_world().sim_data, inventory);
    game.select(selection);
    sim::ScreenRenderer renderer(sim::load_skin(skin_file(skin)));
    Frame frame;
    frame.image = sim::render_offline(renderer, game, size).image.clone();
    frame.selected = *game.selected_essence();
    return frame;
}

// A template profile of every template the simulator cuts from the game drawn in a skin, as a
// calibration of that look makes it, in a scratch folder of its own.
class SkinProfile {
public:
    explicit SkinProfile(const std::string& skin)
        : root_(std::filesystem::temp_directory_path() /
                fmt::format("gemsight-preflight-profile-{}-{}", skin,
                            ::testing::UnitTest::GetInstance()->random_seed())) {
        profiles::TemplateProfileStore store(root_);
        profiles::ProfileManifest manifest{.name = skin,
                                           .created_at = profiles::current_utc_timestamp(),
                                           .client_width = 1920,
                                           .client_height = 1080,
                                           .screens = {profiles::ProfileScreen::essence}};
        std::vector<profiles::ProfileTemplate> templates;
        sim::ScreenRenderer renderer(sim::load_skin(skin_file(skin)));
        for (const auto& made : sim::make_templates(testing::sim_world().sim_data, renderer)) {
            const std::string file = core::utf8_text(made.relative_path.filename());
            manifest.templates.push_back({file, "norvane-sim skin " + skin});
            templates.push_back({file, made.image});
        }
        store.save(skin, manifest, templates);
        templates_ = recognition::tasks::template_override_for(store.profile_dir(skin));
    }
    ~SkinProfile() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SkinProfile(const SkinProfile&) = delete;
    SkinProfile& operator=(const SkinProfile&) = delete;

    // Matchers over the profile's templates, the profile made at `made_at`.
    [[nodiscard]] PreflightMatchers matchers(core::Size made_at) const {
        PreflightMatchers with = matchers_of(tool::SimWorld::get(
            std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2", templates_));
        with.template_profile = TemplateProfileFacts{.name = "skin", .client_size = made_at};
        return with;
    }

private:
    std::filesystem::path root_;
    recognition::tasks::TemplateOverride templates_;
};

// A skinned game reads in preflight as a scan reads it: with the shipped templates a row of another
// look is read only when its match is whole, clear of its rivals and confident, so the check passes
// only where every row reads as the game's truth has it, and otherwise asks for a calibration (the
// Noto skin is close enough to the game's look for some names, the UMing skin for none). A profile
// cut from that look reads every stat row truly, and every check is ok.
TEST(PreflightTemplates, SkinnedGameAsksForCalibrationUntilItsProfileIsActive) {
    struct SkinCase {
        std::string skin;
        bool every_essence_mismatches;
    };
    for (const SkinCase& c : {SkinCase{"noto_slate", false}, SkinCase{"uming_ink", true}}) {
        const SkinProfile profile(c.skin);
        int cases = 0;
        int calibrations = 0;
        // The profile's templates are cut from 1920x1080 renders, as a calibration at that size cuts
        // them, so it is judged at that size only: captures of other sizes are resampled, and a
        // calibration there cuts templates of its own.
        for (const core::Size size : {core::Size{1920, 1080}, core::Size{2560, 1440}}) {
            const PreflightMatchers with_profile = profile.matchers(size);
            for (int selection = 0; selection < 6; ++selection) {
                SCOPED_TRACE(fmt::format("{} {}x{} essence {}", c.skin, size.width, size.height, selection));
                const Frame frame = render_skinned(c.skin, size, selection);
                GameDesktop game(frame.image);
                ++cases;

                const PreflightReport shipped = game.run(PreflightScreen::essence);
                const CheckResult& screen = *shipped.find("screen");
                const CheckResult& templates = *shipped.find("templates");
                if (screen.status != CheckStatus::ok) {
                    // The title itself does not read: the screen check names the calibration.
                    EXPECT_EQ(screen.reason, "wrong_screen");
                    EXPECT_NE(screen.fix->en.find("calibrate"), std::string::npos);
                    ++calibrations;
                } else if (templates.status == CheckStatus::fail) {
                    EXPECT_EQ(templates.reason, "text_mismatch");
                    EXPECT_NE(templates.fix->en.find("Calibrate"), std::string::npos);
                    ++calibrations;
                } else {
                    EXPECT_EQ(templates.status, CheckStatus::ok) << templates.reason;
                    expect_rows_read_as_drawn(templates, frame, /*blank_rows_read_empty=*/true);
                }

                if (size != core::Size{1920, 1080}) {
                    continue;
                }
                const PreflightReport report = game.run_with(with_profile);
                EXPECT_EQ(statuses_of(report), ok_except({})) << report.to_json().dump(2);
                const auto& rows = report.find("templates")->details["rows"];
                for (std::size_t row = 0; row < 3; ++row) {
                    const auto& truth = frame.selected->stats[row];
                    EXPECT_EQ(rows[row]["state"], truth ? "read" : "empty") << row;
                    if (truth) {
                        EXPECT_EQ(rows[row]["best_stat"], *truth) << row;
                    }
                }
            }
        }
        std::printf("%s: %d of %d captures asked for a calibration with the shipped templates\n",
                    c.skin.c_str(), calibrations, cases);
        if (c.every_essence_mismatches) {
            EXPECT_EQ(calibrations, cases) << c.skin;
        }
    }
}

// A profile made at another client size warns, naming both sizes; at its own size it is ok. Its
// reading problems come first, and a profile whose size is unknown is not judged by it.
TEST(PreflightTemplates, ProfileMadeAtAnotherClientSizeWarns) {
    struct SizeCase {
        core::Size window;
        std::optional<core::Size> made_at;
        Condition condition;
        CheckStatus status;
        std::string reason;
    };
    const core::Size fhd{1920, 1080};
    const std::vector<SizeCase> cases = {
        {{1920, 1080}, fhd, Condition::clean, CheckStatus::ok, "ok"},
        {{2560, 1440}, fhd, Condition::clean, CheckStatus::warn, "profile_size_mismatch"},
        {{1280, 720}, fhd, Condition::clean, CheckStatus::warn, "profile_size_mismatch"},
        {{2560, 1440}, core::Size{2560, 1440}, Condition::clean, CheckStatus::ok, "ok"},
        {{1920, 1080}, core::Size{1920, 1200}, Condition::clean, CheckStatus::warn, "profile_size_mismatch"},
        {{2560, 1440}, std::nullopt, Condition::clean, CheckStatus::ok, "ok"},
        {{2560, 1440}, fhd, Condition::unknown_stats, CheckStatus::fail, "text_mismatch"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(fmt::format("window {}x{}, {}", c.window.width, c.window.height,
                                 c.made_at ? fmt::format("made at {}x{}", c.made_at->width, c.made_at->height)
                                           : std::string("size unknown")));
        PreflightMatchers with = matchers();
        with.template_profile = TemplateProfileFacts{.name = "我的配置", .client_size = c.made_at};
        GameDesktop game(render(c.condition, sim::Screen::essence, c.window).image);
        const PreflightReport report = game.run_with(with);
        const CheckResult& templates = *report.find("templates");
        EXPECT_EQ(templates.status, c.status);
        EXPECT_EQ(templates.reason, c.reason);
        EXPECT_EQ(statuses_of(report), ok_except({{"templates", c.status}}));
        EXPECT_EQ(templates.details["template_profile"]["name"], "我的配置");
        if (c.reason == "profile_size_mismatch") {
            const std::string made = fmt::format("{}x{}", c.made_at->width, c.made_at->height);
            const std::string now = fmt::format("{}x{}", c.window.width, c.window.height);
            EXPECT_NE(templates.message.en.find(made), std::string::npos) << templates.message.en;
            EXPECT_NE(templates.message.en.find(now), std::string::npos) << templates.message.en;
            EXPECT_NE(templates.message.zh_cn.find("我的配置"), std::string::npos);
            ASSERT_TRUE(templates.fix);
            EXPECT_NE(templates.fix->en.find(made), std::string::npos);
        }
    }
    // The shipped templates have no size to be judged by.
    GameDesktop game(render(Condition::clean, sim::Screen::essence, {2560, 1440}).image);
    const PreflightReport report = game.run(PreflightScreen::essence);
    EXPECT_EQ(report.find("templates")->status, CheckStatus::ok);
    EXPECT_TRUE(report.find("templates")->details["template_profile"].is_null());
}

} // namespace
} // namespace gemsight::preflight
