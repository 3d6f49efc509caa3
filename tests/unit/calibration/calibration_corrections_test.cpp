// The player's corrections of a calibration's stat names: a misread group named again, a wrongly
// joined group split, and nothing saved while a named group fails verification unless asked.
#include "calibration/calibration_engine.hpp"

#include "calibration/profile_saving.hpp"
#include "calibration/template_cuts.hpp"
#include "profile_context.hpp"
#include "skinned_game_reader.hpp"
#include "wiring/calibration_factory.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace gemsight::testing {
namespace {

using Correction = calibration::CalibrationEngine::Correction;

std::string name_of(const std::string& stat_id) {
    return sim_world().static_game_data->get_stat(stat_id)->name;
}

// The exact reader, except that it reads one stat as text no name is close to and another as a third
// stat's name, as an OCR misled by the player's font would.
class MisreadingReader final : public recognition::ocr::TextReader {
public:
    MisreadingReader(std::shared_ptr<SkinnedGameReader> exact, std::string unreadable, std::string misread,
                     std::string misread_as)
        : exact_(std::move(exact)), unreadable_(std::move(unreadable)), misread_(std::move(misread)),
          misread_as_(std::move(misread_as)) {}
    std::optional<std::string> read_line(const cv::Mat& crop) override {
        const auto text = exact_->read_line(crop);
        if (text == unreadable_) {
            return "口口口口";
        }
        if (text == misread_) {
            return misread_as_;
        }
        return text;
    }

private:
    std::shared_ptr<SkinnedGameReader> exact_;
    std::string unreadable_, misread_, misread_as_;
};

std::shared_ptr<settings::UserSettingManager> borrowed(settings::UserSettingManager& manager) {
    return {&manager, [](settings::UserSettingManager*) {}};
}

const calibration::StatGroupResult* group_of(const calibration::CalibrationResult& result,
                                             const std::string& stat_id) {
    for (const auto& group : result.groups) {
        if (group.stat_id == stat_id) {
            return &group;
        }
    }
    return nullptr;
}

std::set<std::string> profile_templates(const profiles::TemplateProfileStore& store) {
    std::set<std::string> names;
    for (const auto& templ : store.load("learnt").templates) {
        names.insert(templ.name);
    }
    return names;
}

TEST(CalibrationCorrections, NameMisreadGroupsSplitWrongJoinsAndSaveOnlyWhatVerifies) {
    tool::SimSessionOptions options;
    options.resolution = {1920, 1080};
    options.seed = 29;
    options.count = 24;
    options.skin = shipped_skin("noto_slate");
    SettingsDir dir;
    tool::SimSession session(sim_world(), options, dir.path());
    std::set<std::string> occurring;
    for (const sim::Essence& essence : session.inventory()) {
        for (const auto& stat : essence.stats) {
            if (stat) {
                occurring.insert(*stat);
            }
        }
    }
    ASSERT_GE(occurring.size(), 3U);
    auto it = occurring.begin();
    const std::string unreadable = *it++;
    const std::string misread = *it++;
    const std::string misread_as = *it;

    const auto exact = std::make_shared<SkinnedGameReader>(shipped_skin("noto_slate"));
    auto labeller = std::make_shared<const recognition::ocr::StatNameLabeller>(
        recognition::ocr::StatNameLabeller::stat_names(*sim_world().static_game_data),
        std::make_shared<MisreadingReader>(exact, name_of(unreadable), name_of(misread),
                                           name_of(misread_as)));
    TemporaryProfileRoot root;
    auto engine = wiring::build_calibration_engine(
        sim_world().ctx, session.window_manager(), borrowed(session.settings()),
        wiring::resolution_profile_for_window(*session.window_manager()), labeller, {.click_buttons = false},
        calibration::profile_saver(root.store(), "learnt", options.resolution));

    // Nothing to correct before a walk.
    try {
        (void)engine->relabel({}, false);
        FAIL() << "a correction before any walk must be refused";
    } catch (const calibration::CorrectionRefused& refused) {
        EXPECT_FALSE(refused.bad_request());
    }

    core::StopEvent stop_event;
    engine->execute(stop_event);
    const calibration::CalibrationResult first = engine->result();
    SCOPED_TRACE(calibration::to_json(first).dump(2));
    ASSERT_TRUE(first.completed);
    // The unreadable stat is reported with the text read; the misread one joined the third stat's group,
    // which then fails verification.
    const auto unknown = std::find_if(first.groups.begin(), first.groups.end(),
                                      [](const auto& group) { return !group.stat_id.has_value(); });
    ASSERT_NE(unknown, first.groups.end());
    EXPECT_EQ(unknown->message, "unknown stat '口口口口' — the game may have been updated");
    EXPECT_EQ(group_of(first, misread), nullptr);
    ASSERT_NE(group_of(first, misread_as), nullptr);
    EXPECT_FALSE(group_of(first, misread_as)->verified);
    EXPECT_EQ(profile_templates(*root.store()).count(calibration::stat_template_name(misread_as)), 0U);

    // Every look's crop is served by its id; the truth of each comes from the exact reader.
    std::map<std::string, std::vector<int>> looks_of;
    for (const auto& group : first.groups) {
        for (const int look : group.look_ids) {
            const auto crop = engine->look_crop(look);
            ASSERT_TRUE(crop.has_value());
            const auto text = exact->read_line(*crop);
            ASSERT_TRUE(text.has_value()) << "look " << look;
            looks_of[*text].push_back(look);
        }
    }
    EXPECT_FALSE(engine->look_crop(-1).has_value());
    EXPECT_FALSE(engine->look_crop(static_cast<int>(looks_of.size()) + 1000).has_value());

    // Refused corrections change nothing.
    for (const Correction& bad :
         {Correction{.crop_id = 100000, .stat_id = misread},
          Correction{.crop_id = unknown->look_ids.front(), .stat_id = "no_such_stat"}}) {
        try {
            (void)engine->relabel({bad}, false);
            FAIL() << "crop " << bad.crop_id << " must be refused";
        } catch (const calibration::CorrectionRefused& refused) {
            EXPECT_TRUE(refused.bad_request());
        }
    }

    // A wrong correction (the unreadable stat named as the third one) fails verification: not saved...
    const std::set<std::string> saved_before = profile_templates(*root.store());
    std::vector<Correction> wrong;
    for (const int look : looks_of.at(name_of(unreadable))) {
        wrong.push_back({.crop_id = look, .stat_id = misread_as});
    }
    const auto refused = engine->relabel(wrong, false);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.not_saved_because, "1 stat group(s) failed verification");
    EXPECT_EQ(profile_templates(*root.store()), saved_before);
    // ...unless the player says so, and then with the verified templates only.
    const auto forced = engine->relabel({}, true);
    EXPECT_TRUE(forced.saved);
    EXPECT_EQ(profile_templates(*root.store()).count(calibration::stat_template_name(misread_as)), 0U);

    // The right corrections: every stat that occurs forms one verified group, and the profile holds
    // every one of their templates.
    std::vector<Correction> right;
    for (const std::string& stat : {unreadable, misread, misread_as}) {
        for (const int look : looks_of.at(name_of(stat))) {
            right.push_back({.crop_id = look, .stat_id = stat});
        }
    }
    const auto fixed = engine->relabel(right, false);
    EXPECT_TRUE(fixed.saved) << fixed.not_saved_because;
    std::set<std::string> labelled;
    for (const auto& group : fixed.result.groups) {
        ASSERT_TRUE(group.stat_id.has_value()) << group.message;
        EXPECT_TRUE(group.verified) << *group.stat_id << ": " << group.message;
        EXPECT_TRUE(labelled.insert(*group.stat_id).second);
        const bool touched =
            *group.stat_id == unreadable || *group.stat_id == misread || *group.stat_id == misread_as;
        EXPECT_EQ(group.corrected, touched) << *group.stat_id;
    }
    EXPECT_EQ(labelled, occurring);
    const std::set<std::string> saved = profile_templates(*root.store());
    for (const std::string& stat : occurring) {
        EXPECT_EQ(saved.count(calibration::stat_template_name(stat)), 1U) << stat;
    }
    EXPECT_EQ(saved.count(calibration::ESSENCE_SCENE_TEMPLATE), 1U);
    EXPECT_EQ(calibration::to_json(engine->result()).dump(), calibration::to_json(fixed.result).dump());
}

} // namespace
} // namespace gemsight::testing
