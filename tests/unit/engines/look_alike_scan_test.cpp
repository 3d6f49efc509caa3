// Look-alike essences side by side: a copy right after its original shows the same card and the same
// stats, so its settled panel equals the one before it. At 1920x1080 it is judged once that panel has
// stood still long enough (never on a half-drawn one), wherever the pair stands: within a row or across
// a row's end. At other sizes the captured cards are resampled from fractional positions, so the copy's
// card cannot be proven the same as its original's: the copy is skipped and reported, never judged on
// the previous panel, and no click is wrong.
#include "engine_sim_fixture.hpp"
#include "scan_truth.hpp"
#include "sim/model/game_layout.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace gemsight::testing {
namespace {

struct LookAlikeCase {
    core::Size size;
    int min_ms = 0;
    int max_ms = 0;
    bool fast_scan = false;
    bool every_copy_judged = true;
};

std::string name_of(const ::testing::TestParamInfo<LookAlikeCase>& info) {
    const LookAlikeCase& c = info.param;
    return fmt::format("{}x{}_L{}to{}_{}", c.size.width, c.size.height, c.min_ms, c.max_ms,
                       c.fast_scan ? "fast" : "fixed");
}

class LookAlikePairs : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(LookAlikePairs, ACopyRightAfterItsOriginalIsJudgedLikeIt) {
    const LookAlikeCase& c = GetParam();
    settings::UserSetting setting;
    setting.fast_scan = c.fast_scan;
    setting.treasure_action = settings::Action::LOCK;
    setting.trash_action = settings::Action::DEPRECATE;
    const tool::SimSessionOptions options{.resolution = c.size,
                                          .seed = 3,
                                          .count = 30,
                                          .user_setting = setting,
                                          .latency = sim::Latency{.min_ms = c.min_ms, .max_ms = c.max_ms}};
    // Copies in the cells after: one inside the first row, one across the first row's end, and one
    // more inside the second row.
    const int columns = sim::GameLayout(c.size).columns();
    const std::set<int> copies{3, columns, columns + 4};
    const ScanResult scan = run_scan(options, [&](tool::SimSession& session) {
        session.game().with_game([&](sim::NorvaneGame& game) {
            for (const int copy : copies) {
                const sim::Essence original = game.inventory()[static_cast<std::size_t>(copy - 1)];
                game.replace_essence(copy, original);
            }
        });
    });
    for (const int copy : copies) {
        ASSERT_TRUE(scan.initial[static_cast<std::size_t>(copy)] ==
                    scan.initial[static_cast<std::size_t>(copy - 1)]);
    }
    expect_no_wrong_click(scan);
    int skipped = 0;
    for (const core::EssenceEvent& event : scan.events) {
        skipped += event.quality == "skip" && event.skip_reason != "non_five_star" ? 1 : 0;
    }
    int missed = 0;
    for (std::size_t i = 0; i < scan.initial.size(); ++i) {
        missed +=
            scan.final_inventory[i] == scan.initial[i] && !(scan.expected.inventory[i] == scan.initial[i])
                ? 1
                : 0;
    }
    EXPECT_LE(missed, skipped) << "an essence left alone that the settings would change is reported skipped";
    if (!c.every_copy_judged) {
        return;
    }
    for (const int copy : copies) {
        for (const int index : {copy - 1, copy}) {
            const auto i = static_cast<std::size_t>(index);
            EXPECT_TRUE(scan.final_inventory[i] == scan.expected.inventory[i]) << "essence " << index;
        }
    }
    // Nothing is left alone for want of proof (below five stars is a verdict, not a doubt).
    for (const core::EssenceEvent& event : scan.events) {
        if (event.skip_reason == "non_five_star") {
            continue;
        }
        EXPECT_NE(event.quality, "skip") << "page " << event.page << " cell (" << event.row << ", "
                                         << event.column << "): " << event.skip_reason << " " << event.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndPaces, LookAlikePairs,
                         ::testing::Values(LookAlikeCase{{1920, 1080}, 30, 120, true},
                                           LookAlikeCase{{1920, 1080}, 200, 350, false},
                                           LookAlikeCase{{2560, 1440}, 30, 120, true, false},
                                           LookAlikeCase{{1600, 900}, 560, 640, true, false},
                                           LookAlikeCase{{1280, 720}, 100, 900, false, false}),
                         name_of);

} // namespace
} // namespace gemsight::testing
