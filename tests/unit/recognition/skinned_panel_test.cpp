// The shipped stat and button recognizers on one panel of the simulated game, drawn in its own look
// and with other fonts and icons: every stat row and button reads as the truth or as nothing.
#include "layout/resolution_1080p.hpp"
#include "logging/log_core.hpp"
#include "scanner/scanner_context.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"
#include "wiring/recognition_providers.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::recognition {
namespace {

using core::LockStatusLabel;

struct World {
    World() {
        logging::remove_default_sink();
        ctx = wiring::get_scanner_context_dep();
        data =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    }
    scanner::ScannerContext ctx;
    std::shared_ptr<const sim::SimGameData> data;
};

World& world() {
    static World instance;
    return instance;
}

cv::Mat crop(const cv::Mat& frame, const core::Region& region) {
    return frame(cv::Rect(region.x0(), region.y0(), region.width(), region.height())).clone();
}

// One essence on the panel at 1920x1080, the layout's own logical size.
cv::Mat render_panel(const std::string& skin, const sim::Essence& essence) {
    sim::NorvaneGame game(world().data, {essence}, sim::DeliveryBoard(1));
    game.select(0);
    if (skin.empty()) {
        return sim::ScreenRenderer().render(game, {1920, 1080});
    }
    sim::ScreenRenderer renderer(
        sim::load_skin(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (skin + ".json")));
    return renderer.render(game, {1920, 1080});
}

struct PanelCase {
    const char* name;
    const char* skin; // empty: the game's own look, which must read exactly
    sim::StatTriple stats;
    bool locked;
};

// A row or button reads as the truth, or as nothing: absent, or below the score its reader trusts (a
// stat row's needs the confident threshold, a button's any label at all).
template <typename Label>
void expect_truth_or_nothing(const std::pair<std::optional<Label>, double>& read, const Label& truth,
                             double confident, bool exact, const std::string& what) {
    std::printf("  %s: read %s (%.3f)\n", what.c_str(),
                read.first ? std::string(label_text(*read.first)).c_str() : "nothing", read.second);
    const bool readable = read.first && read.second >= confident;
    if (exact) {
        EXPECT_TRUE(readable) << what;
    }
    if (readable) {
        EXPECT_EQ(*read.first, truth) << what;
    }
}

class SkinnedPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(SkinnedPanel, ReadsTheTruthOrNothing) {
    const PanelCase& c = GetParam();
    sim::Essence essence{.stats = c.stats, .levels = {1, 2, 3}, .rarity = 5, .locked = c.locked};
    const cv::Mat frame = render_panel(c.skin, essence);
    const layout::Resolution1080p layout;
    const bool exact = std::string(c.skin).empty();
    const auto& ctx = world().ctx;
    const core::Region rows[] = {layout.STATS_0_ROI(), layout.STATS_1_ROI(), layout.STATS_2_ROI()};
    for (std::size_t row = 0; row < 3; ++row) {
        expect_truth_or_nothing(ctx.attr_recognizer->recognize_roi(crop(frame, rows[row])), *c.stats[row],
                                ctx.attr_recognizer->profile().high_threshold, exact,
                                "row " + std::to_string(row));
    }
    expect_truth_or_nothing(ctx.lock_status_recognizer->recognize_roi(crop(frame, layout.LOCK_BUTTON_ROI())),
                            c.locked ? LockStatusLabel::LOCKED : LockStatusLabel::NOT_LOCKED, 0.0, exact,
                            "lock button");
}

// Each name that begins with another stat's whole name, in the game's own look (exact) and in the
// Noto skin, where the shorter name's template matches the start of the longer text; and a closed
// and an open lock with the UMing skin's own padlock.
const PanelCase cases[] = {
    {"own_look_long_names", "", {"attr_vigor", "sec_attack_plus", "skill_sunder_deep"}, true},
    {"own_look_more_long_names", "", {"attr_wit", "sec_hp_regen", "skill_echo_twin"}, false},
    {"own_look_short_names", "", {"attr_all", "sec_attack", "skill_echo"}, true},
    {"noto_attack_plus_sunder_deep",
     "noto_slate",
     {"attr_vigor", "sec_attack_plus", "skill_sunder_deep"},
     false},
    {"noto_echo_twin", "noto_slate", {"attr_wit", "sec_crit_dmg", "skill_echo_twin"}, false},
    {"noto_pursuit_chain", "noto_slate", {"attr_spirit", "sec_hp_regen", "skill_pursuit_chain"}, true},
    {"noto_short_names", "noto_slate", {"attr_all", "sec_attack", "skill_echo"}, true},
    {"uming_closed_lock", "uming_ink", {"attr_vigor", "sec_attack_plus", "skill_sunder_deep"}, true},
    {"uming_open_lock", "uming_ink", {"attr_vigor", "sec_attack", "skill_sunder"}, false},
};

INSTANTIATE_TEST_SUITE_P(Looks, SkinnedPanel, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gemsight::recognition
