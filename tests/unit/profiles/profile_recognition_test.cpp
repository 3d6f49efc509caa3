// A template profile cut from the simulated game drawn in another look: with it active, recognition
// reads the stat names and buttons of that look, which the shipped templates leave unread; a profile
// replaces only the templates it holds.
#include "core/utf8_path.hpp"
#include "game_data/static_game_data.hpp"
#include "layout/resolution_1080p.hpp"
#include "logging/log_core.hpp"
#include "profiles/template_profile_store.hpp"
#include "recognition/tasks/factories.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gemsight::profiles {
namespace {

namespace fs = std::filesystem;
namespace tasks = recognition::tasks;

fs::path data_dir() {
    return fs::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2";
}

std::shared_ptr<const sim::SimGameData> sim_data() {
    static const auto data = std::make_shared<const sim::SimGameData>(sim::SimGameData::load(data_dir()));
    return data;
}

// One data object for the whole program: the factories keep a recognizer per data object.
std::shared_ptr<const game_data::StaticGameData> static_game_data() {
    static const auto data = std::make_shared<const game_data::StaticGameData>(data_dir());
    return data;
}

std::unique_ptr<sim::ScreenRenderer> renderer_for(const std::string& skin) {
    if (skin.empty()) {
        return std::make_unique<sim::ScreenRenderer>();
    }
    // A shipped skin by name, or a skin file by its path.
    const fs::path file = skin.ends_with(".json")
                              ? fs::path(skin)
                              : fs::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (skin + ".json");
    return std::make_unique<sim::ScreenRenderer>(sim::load_skin(file));
}

cv::Mat render_panel(sim::ScreenRenderer& renderer, const sim::Essence& essence) {
    sim::NorvaneGame game(sim_data(), {essence}, sim::DeliveryBoard(1));
    game.select(0);
    return renderer.render(game, {1920, 1080});
}

cv::Mat crop(const cv::Mat& frame, const core::Region& region) {
    return frame(cv::Rect(region.x0(), region.y0(), region.width(), region.height())).clone();
}

class ProfileRecognitionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { logging::remove_default_sink(); }

    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("gemsight_profile_recognition_" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A profile of the templates the simulator's template maker cuts from a render in `skin`, keeping
    // those whose names `keep` accepts.
    tasks::TemplateOverride save_profile(TemplateProfileStore& store, const std::string& name,
                                         const std::string& skin,
                                         const std::function<bool(const std::string&)>& keep) {
        auto renderer = renderer_for(skin);
        ProfileManifest manifest{.name = name,
                                 .created_at = current_utc_timestamp(),
                                 .client_width = 1920,
                                 .client_height = 1080,
                                 .screens = {ProfileScreen::essence}};
        std::vector<ProfileTemplate> templates;
        for (const auto& made : sim::make_templates(sim_data(), *renderer)) {
            const std::string file = core::utf8_text(made.relative_path.filename());
            if (keep(file)) {
                manifest.templates.push_back({file, "norvane-sim render --skin " + skin});
                templates.push_back({file, made.image});
            }
        }
        store.save(name, manifest, templates, ExistingProfile::replace);
        return tasks::template_override_for(store.profile_dir(name));
    }

    fs::path root_;
};

const layout::Resolution1080p kLayout;

// Essences that between them show every stat of the data set, each in its own row.
std::vector<sim::Essence> essences_with_every_stat() {
    std::vector<sim::Essence> essences;
    const auto& stats = sim_data()->stats();
    std::vector<std::string> attributes, secondaries, skills;
    for (const auto& stat : stats) {
        if (stat.kind == sim::StatKind::attribute) {
            attributes.push_back(stat.id);
        } else if (stat.kind == sim::StatKind::secondary) {
            secondaries.push_back(stat.id);
        } else if (stat.kind == sim::StatKind::skill) {
            skills.push_back(stat.id);
        }
    }
    const std::size_t count = std::max({attributes.size(), secondaries.size(), skills.size()});
    for (std::size_t i = 0; i < count; ++i) {
        essences.push_back({.stats = {attributes[i % attributes.size()], secondaries[i % secondaries.size()],
                                      skills[i % skills.size()]},
                            .levels = {1, 2, 3},
                            .rarity = 5});
    }
    return essences;
}

// The looks a profile is cut from: the two shipped skins, and Noto Sans CJK drawn 15 % smaller.
std::string look_skin(const std::string& look, const fs::path& scratch) {
    if (look != "noto_small") {
        return look;
    }
    // The font as the shipped Noto skin finds it, made absolute: on Windows a bare "/usr/..." would be taken
    // on the scratch folder's drive.
    const sim::Skin noto =
        sim::load_skin(fs::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / "noto_slate.json");
    const nlohmann::json small{{"font", core::utf8_text(fs::absolute(*noto.font))},
                               {"font_index", noto.font_index},
                               {"text_scale", 0.85}};
    const fs::path skin = scratch / "noto_small.json";
    std::ofstream(skin, std::ios::binary) << small.dump();
    return skin.string();
}

TEST_F(ProfileRecognitionTest, ProfileReadsEveryStatNameTheShippedTemplatesMiss) {
    const auto game_data = static_game_data();
    const auto shipped = tasks::prepare_attribute_recognizer(game_data);
    const core::Region rows[] = {kLayout.STATS_0_ROI(), kLayout.STATS_1_ROI(), kLayout.STATS_2_ROI()};
    for (const std::string look : {"noto_slate", "uming_ink", "noto_small"}) {
        SCOPED_TRACE(look);
        const std::string skin = look_skin(look, root_);
        TemplateProfileStore store(root_);
        const auto profile = save_profile(store, look, skin, [](const std::string& file) {
            return file.starts_with("attr_") || file.starts_with("sec_") || file.starts_with("skill_");
        });
        const auto with_profile = tasks::prepare_attribute_recognizer(game_data, profile);
        ASSERT_NE(shipped, with_profile);
        EXPECT_EQ(tasks::prepare_attribute_recognizer(game_data, profile), with_profile); // built once

        auto renderer = renderer_for(skin);
        int shipped_read = 0;
        int profile_read = 0;
        int total = 0;
        for (const auto& essence : essences_with_every_stat()) {
            const cv::Mat frame = render_panel(*renderer, essence);
            for (std::size_t row = 0; row < 3; ++row) {
                const std::string truth = *essence.stats[row];
                SCOPED_TRACE(truth);
                ++total;
                const auto by_shipped = shipped->recognize_roi(crop(frame, rows[row]));
                if (by_shipped.first && by_shipped.second >= shipped->profile().high_threshold) {
                    EXPECT_EQ(*by_shipped.first, truth); // never a wrong name
                    ++shipped_read;
                }
                const auto by_profile = with_profile->recognize_roi(crop(frame, rows[row]));
                EXPECT_EQ(by_profile.first, truth) << "score " << by_profile.second;
                EXPECT_GE(by_profile.second, with_profile->profile().high_threshold);
                profile_read += by_profile.first == truth ? 1 : 0;
            }
        }
        std::printf(
            "%s: stat rows read confidently with the shipped templates %d of %d, with the profile %d\n",
            look.c_str(), shipped_read, total, profile_read);
        EXPECT_EQ(profile_read, total);
        EXPECT_LT(shipped_read, total);
    }
}

// The UMing skin draws its own padlock: a profile of just the two lock-button templates reads both
// states, and the stat names, which it does not hold, still come from the shipped templates.
TEST_F(ProfileRecognitionTest, ProfileReplacesOnlyTheTemplatesItHolds) {
    TemplateProfileStore store(root_);
    const auto buttons = save_profile(store, "uming_buttons", "uming_ink", [](const std::string& file) {
        return file == "已锁定.png" || file == "未锁定.png";
    });
    ASSERT_EQ(store.load("uming_buttons").templates.size(), 2U);
    const auto lock = tasks::prepare_lock_status_recognizer(buttons);
    const auto own_look_stats = tasks::prepare_attribute_recognizer(static_game_data(), buttons);

    auto uming = renderer_for("uming_ink");
    auto own_look = renderer_for("");
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        const sim::Essence essence{.stats = {"attr_vigor", "sec_attack_plus", "skill_sunder_deep"},
                                   .levels = {1, 2, 3},
                                   .rarity = 5,
                                   .locked = locked};
        const auto read = lock->recognize_roi(crop(render_panel(*uming, essence), kLayout.LOCK_BUTTON_ROI()));
        ASSERT_TRUE(read.first.has_value()) << read.second;
        EXPECT_EQ(*read.first, locked ? core::LockStatusLabel::LOCKED : core::LockStatusLabel::NOT_LOCKED);

        const cv::Mat frame = render_panel(*own_look, essence);
        const core::Region rows[] = {kLayout.STATS_0_ROI(), kLayout.STATS_1_ROI(), kLayout.STATS_2_ROI()};
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(own_look_stats->recognize_roi(crop(frame, rows[row])).first, essence.stats[row]);
        }
    }
}

// A profile shared as a zip and imported elsewhere reads the same; replacing it under the same name
// gives recognizers over the new files, not the ones cached for the old.
TEST_F(ProfileRecognitionTest, ImportedAndReplacedProfilesAreReadAsTheyAreNow) {
    TemplateProfileStore store(root_);
    const auto only_crit = [](const std::string& file) { return file == "sec_crit.png"; };
    (void)save_profile(store, "mine", "noto_slate", only_crit);
    TemplateProfileStore other(root_ / "friend");
    other.import_zip(store.export_zip("mine"));
    const auto imported = tasks::template_override_for(other.profile_dir("mine"));
    const auto game_data = static_game_data();
    const sim::Essence essence{
        .stats = {"attr_wit", "sec_crit", "skill_echo"}, .levels = {1, 2, 3}, .rarity = 5};
    const auto row_in = [&](const std::string& skin) {
        auto renderer = renderer_for(skin);
        return crop(render_panel(*renderer, essence), kLayout.STATS_1_ROI());
    };
    const auto first = tasks::prepare_attribute_recognizer(game_data, imported);
    EXPECT_EQ(first->recognize_roi(row_in("noto_slate")).first, "sec_crit");

    const auto replaced = save_profile(other, "mine", "uming_ink", only_crit);
    ASSERT_NE(replaced, imported);
    const auto second = tasks::prepare_attribute_recognizer(game_data, replaced);
    EXPECT_NE(second, first);
    const auto read = second->recognize_roi(row_in("uming_ink"));
    EXPECT_EQ(read.first, "sec_crit");
    EXPECT_GE(read.second, 0.75);
}

} // namespace
} // namespace gemsight::profiles
