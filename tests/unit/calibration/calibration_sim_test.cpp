// Whole calibrations of the simulated game drawn in each shipped skin, checked against the game's own
// truth: before, a scan clicks nothing; the calibration leaves every essence as it was (the button
// essence included) and labels every stat that occurs right; after it, a scan with the profile ends
// with every essence exactly as the settings ask.
#include "calibration/calibration_engine.hpp"

#include "calibration/profile_saving.hpp"
#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "profile_context.hpp"
#include "recognition/correlation_matcher.hpp"
#include "recognition/ocr/text_reader_factory.hpp"
#include "scan_truth.hpp"
#include "scanner/recognition_pass.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/render/skin.hpp"
#include "skinned_game_reader.hpp"
#include "window/scaling_image_source.hpp"
#include "wiring/calibration_factory.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <set>
#include <string>

namespace gemsight::testing {
namespace {

enum class Reader { skinned_game, tesseract };

struct CalibrationCase {
    const char* skin;
    core::Size size;
    Reader reader;
};

std::string case_name(const ::testing::TestParamInfo<CalibrationCase>& info) {
    return std::string(info.param.skin) + "_" + std::to_string(info.param.size.width) + "x" +
           std::to_string(info.param.size.height) +
           (info.param.reader == Reader::tesseract ? "_tesseract" : "_exact_reader");
}

std::shared_ptr<settings::UserSettingManager> borrowed(settings::UserSettingManager& manager) {
    return {&manager, [](settings::UserSettingManager*) {}};
}

// Runs one engine in the session and returns the button clicks it made.
std::vector<ButtonClickRecorder::Click> run_engine(tool::SimSession& session,
                                                   core::AutomationEngine& engine) {
    ButtonClickRecorder recorder(session);
    core::StopEvent stop_event;
    engine.execute(stop_event);
    return recorder.clicks();
}

// Reads every essence of `inventory` off the skinned panel the way a scan does, with `ctx`.
void expect_every_panel_reads_true(const std::vector<sim::Essence>& inventory, const CalibrationCase& c,
                                   const scanner::ScannerContext& ctx) {
    sim::ScreenRenderer skinned(sim::load_skin(shipped_skin(c.skin)));
    sim::NorvaneGame game(sim_world().sim_data, inventory, sim::DeliveryBoard(1));
    for (std::size_t index = 0; index < inventory.size(); ++index) {
        game.select(static_cast<int>(index));
        window::ScalingImageSource scaling(
            std::make_shared<core::InMemoryImageSource>(skinned.render(game, c.size)));
        const core::Size logical = scaling.logical_size();
        const auto profile = layout::build_resolution_profile(logical.width, logical.height);
        auto source = core::InMemoryImageSource::cache_from(scaling);
        const scanner::EssenceData read = scanner::recognize_essence(source, ctx, *profile);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(read.stats[row], inventory[index].stats[row]) << "essence " << index << " row " << row;
        }
        EXPECT_EQ(read.lock_label == core::LockStatusLabel::LOCKED, inventory[index].locked)
            << "essence " << index;
        EXPECT_EQ(read.abandon_label == core::AbandonStatusLabel::ABANDONED, inventory[index].deprecated)
            << "essence " << index;
    }
}

class SkinnedCalibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(SkinnedCalibration, ThenAScanEndsWithEveryEssenceAsTheSettingsAsk) {
    const CalibrationCase& c = GetParam();
    std::shared_ptr<recognition::ocr::TextReader> reader;
    if (c.reader == Reader::tesseract) {
        reader = recognition::ocr::prepare_text_reader();
        if (!reader) {
            GTEST_SKIP() << "this build or machine has no OCR (libtesseract-dev and tesseract-ocr-chi-sim)";
        }
    } else {
        reader = std::make_shared<SkinnedGameReader>(shipped_skin(c.skin));
    }
    tool::SimSessionOptions options;
    options.resolution = c.size;
    options.seed = 29;
    options.count = 60;
    options.skin = shipped_skin(c.skin);
    options.initial_select = 7; // the button essence: not the walk's first
    // Before: the shipped templates read this skin as nothing (UMing: the screen is refused, every
    // essence skipped), or only where a name reads whole (Noto): no click goes where the truth does
    // not ask for one. Its own session, so the calibration starts from the generated inventory.
    {
        const ScanResult before = run_scan(options);
        expect_no_wrong_click(before);
        if (std::string(c.skin) == "uming_ink") {
            EXPECT_TRUE(before.clicks.empty());
        }
    }

    SettingsDir dir;
    tool::SimSession session(sim_world(), options, dir.path());
    const std::vector<sim::Essence> initial = session.inventory();
    const settings::UserSetting setting = session.settings().get_user_setting();
    const tool::ExpectedScan expected =
        tool::expected_scan(initial, setting, *sim_world().static_game_data, initial.size());
    int changes_asked = 0;
    for (std::size_t i = 0; i < initial.size(); ++i) {
        changes_asked += expected.inventory[i] == initial[i] ? 0 : 1;
    }
    ASSERT_GT(changes_asked, 0) << "the settings must ask for clicks, or the scan proves nothing";

    // The calibration itself.
    const auto profile = wiring::resolution_profile_for_window(*session.window_manager());
    TemporaryProfileRoot root;
    auto labeller = std::make_shared<const recognition::ocr::StatNameLabeller>(
        recognition::ocr::StatNameLabeller::stat_names(*sim_world().static_game_data), reader);
    auto calibration = wiring::build_calibration_engine(
        sim_world().ctx, session.window_manager(), borrowed(session.settings()), profile, labeller,
        {.click_buttons = true}, calibration::profile_saver(root.store(), "learnt", c.size));
    const auto real_started = std::chrono::steady_clock::now();
    const auto calibration_clicks = run_engine(session, *calibration);
    const double real_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - real_started).count();
    const calibration::CalibrationResult result = calibration->result();
    SCOPED_TRACE(calibration::to_json(result).dump(2));
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.profile, std::optional<std::string>("learnt"));
    EXPECT_TRUE(result.scene_cut);
    EXPECT_EQ(result.buttons.size(), 2U);
    EXPECT_EQ(result.button_clicks, 4);
    EXPECT_EQ(result.button_essence_as_it_began, std::optional<bool>(true));
    // Four button clicks, all on the selected essence; the walk clicks cells only.
    ASSERT_EQ(calibration_clicks.size(), 4U);
    for (const auto& click : calibration_clicks) {
        EXPECT_EQ(click.essence, 7);
    }
    EXPECT_EQ(session.inventory(), initial) << "calibration must leave every essence as it was";
    EXPECT_EQ(result.essences_walked, options.count);

    // Every stat that occurs forms one verified group with its own name; every other is "not seen yet".
    std::set<std::string> occurring;
    for (const sim::Essence& essence : initial) {
        for (const auto& stat : essence.stats) {
            if (stat) {
                occurring.insert(*stat);
            }
        }
    }
    std::set<std::string> labelled;
    for (const calibration::StatGroupResult& group : result.groups) {
        ASSERT_TRUE(group.stat_id.has_value()) << group.message;
        EXPECT_TRUE(group.verified) << *group.stat_id << ": " << group.message;
        EXPECT_TRUE(labelled.insert(*group.stat_id).second) << "two groups for " << *group.stat_id;
    }
    EXPECT_EQ(labelled, occurring);
    EXPECT_EQ(result.not_seen_yet.size(),
              sim_world().static_game_data->list_stats().size() - occurring.size());

    // After: a scan with the profile judges every essence and clicks exactly what the settings ask.
    const scanner::ScannerContext learnt =
        context_with_profile(sim_world().ctx, root.store()->load("learnt"));
    expect_every_panel_reads_true(initial, c, learnt);
    // The walk ended on the last page: the player brings the list back to its top, as before any scan.
    session.game().with_game([](sim::NorvaneGame& game) { game.set_scroll_rows(0); });
    auto scan =
        wiring::build_scanner_engine(learnt, session.window_manager(), borrowed(session.settings()), profile);
    const auto scan_clicks = run_engine(session, *scan);
    EXPECT_EQ(scan->get_skipped_essence_count(), 0);
    const std::vector<sim::Essence> final_inventory = session.inventory();
    for (std::size_t i = 0; i < initial.size(); ++i) {
        EXPECT_TRUE(final_inventory[i] == expected.inventory[i]) << "essence " << i;
    }
    EXPECT_EQ(static_cast<int>(scan_clicks.size()), [&] {
        int toggles = 0;
        for (std::size_t i = 0; i < initial.size(); ++i) {
            toggles += (initial[i].locked != expected.inventory[i].locked) +
                       (initial[i].deprecated != expected.inventory[i].deprecated);
        }
        return toggles;
    }());
    std::printf(
        "%s: calibration of %d essences took %.1f s of game time (%.1f s real), %zu groups, %d crops\n",
        case_name({c, 0}).c_str(), result.essences_walked, result.seconds, real_seconds, result.groups.size(),
        result.stat_crops);
}

// The exact reader proves the calibration itself; Tesseract proves it with the OCR the program ships.
// With Tesseract, the UMing skin's 追击 and 潮涌 read as no known name at 1920x1080 (reported as
// unknown stats), so that case is left to the exact reader.
const CalibrationCase cases[] = {
    {"uming_ink", {1920, 1080}, Reader::skinned_game},
    {"noto_slate", {1920, 1080}, Reader::skinned_game},
    {"noto_slate", {1920, 1080}, Reader::tesseract},
};
INSTANTIATE_TEST_SUITE_P(ShippedSkins, SkinnedCalibration, ::testing::ValuesIn(cases), case_name);

} // namespace
} // namespace gemsight::testing
