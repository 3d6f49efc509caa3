// The undo's per-cell rule: clicks only for the same essence (stats, levels, rarity, readable
// buttons) and only the buttons whose state differs from the one to restore.
#include "scanner/restore_plan.hpp"

#include <gtest/gtest.h>

namespace gemsight::scanner {
namespace {

TEST(DecideRestore, ClicksOnlyForTheSameEssenceAndOnlyTheButtonsThatDiffer) {
    RestoreTarget target;
    target.stats = {std::string("a"), std::string("b"), std::nullopt};
    target.levels = {1, 3, std::nullopt};
    target.rarity = core::RarityLabel::FIVE;
    target.locked = true;
    target.deprecated = false;

    const auto now = [](core::LockStatusLabel lock, core::AbandonStatusLabel abandon) {
        EssenceData data;
        data.stats = {std::string("a"), std::string("b"), std::nullopt};
        data.levels = {1, 3, std::nullopt};
        data.rarity = core::RarityLabel::FIVE;
        data.lock_label = lock;
        data.abandon_label = abandon;
        return data;
    };
    using L = core::LockStatusLabel;
    using A = core::AbandonStatusLabel;
    EXPECT_EQ(decide_restore(target, now(L::NOT_LOCKED, A::ABANDONED)).clicks,
              (std::vector<ActionType>{ActionType::CLICK_LOCK, ActionType::CLICK_ABANDON}));
    EXPECT_TRUE(decide_restore(target, now(L::LOCKED, A::NOT_ABANDONED)).clicks.empty());
    EXPECT_TRUE(decide_restore(target, now(L::LOCKED, A::NOT_ABANDONED)).same_essence);

    struct Changed {
        const char* what;
        EssenceData data;
    };
    std::vector<Changed> changed;
    changed.push_back({"unreadable lock", now(L::MAYBE_LOCKED, A::ABANDONED)});
    changed.push_back({"another stat", now(L::NOT_LOCKED, A::ABANDONED)});
    changed.back().data.stats[2] = std::string("c");
    changed.push_back({"another level", now(L::NOT_LOCKED, A::ABANDONED)});
    changed.back().data.levels[1] = 4;
    changed.push_back({"another rarity", now(L::NOT_LOCKED, A::ABANDONED)});
    changed.back().data.rarity = core::RarityLabel::FOUR;
    changed.push_back({"stats in another order", now(L::NOT_LOCKED, A::ABANDONED)});
    std::swap(changed.back().data.stats[0], changed.back().data.stats[1]);
    for (const Changed& c : changed) {
        const auto decision = decide_restore(target, c.data);
        EXPECT_FALSE(decision.same_essence) << c.what;
        EXPECT_TRUE(decision.clicks.empty()) << c.what;
        EXPECT_FALSE(decision.mismatch.empty()) << c.what;
    }
}

} // namespace
} // namespace gemsight::scanner
