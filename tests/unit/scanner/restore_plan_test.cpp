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
    // The run unlocked it and deprecated it.
    target.lock_left = false;
    target.deprecate_left = true;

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

// Only the buttons the run clicked are put back, and only while they show what the run left: a
// button the player changed after the scan is theirs.
TEST(DecideRestore, TouchesOnlyTheRunsOwnClicksWhereTheyStillShowWhatTheRunLeft) {
    RestoreTarget target;
    target.stats = {std::string("a"), std::nullopt, std::nullopt};
    target.levels = {2, std::nullopt, std::nullopt};
    target.rarity = core::RarityLabel::FIVE;
    target.locked = false;     // before the run
    target.deprecated = false; // before the run
    target.lock_left = true;   // the run locked it; it never clicked deprecate
    using L = core::LockStatusLabel;
    using A = core::AbandonStatusLabel;
    struct Case {
        const char* what;
        L lock;
        A abandon;
        std::vector<ActionType> clicks;
        std::vector<ActionType> changed_since;
    };
    const std::vector<Case> cases{
        {"as the run left it", L::LOCKED, A::NOT_ABANDONED, {ActionType::CLICK_LOCK}, {}},
        {"the player deprecated it since", L::LOCKED, A::ABANDONED, {ActionType::CLICK_LOCK}, {}},
        {"the player unlocked it since", L::NOT_LOCKED, A::NOT_ABANDONED, {}, {ActionType::CLICK_LOCK}},
        {"the player unlocked and deprecated it", L::NOT_LOCKED, A::ABANDONED, {}, {ActionType::CLICK_LOCK}},
    };
    for (const Case& c : cases) {
        EssenceData data;
        data.stats = target.stats;
        data.levels = target.levels;
        data.rarity = target.rarity;
        data.lock_label = c.lock;
        data.abandon_label = c.abandon;
        const RestoreDecision decision = decide_restore(target, data);
        EXPECT_TRUE(decision.same_essence) << c.what;
        EXPECT_EQ(decision.clicks, c.clicks) << c.what;
        EXPECT_EQ(decision.changed_since, c.changed_since) << c.what;
    }
}

} // namespace
} // namespace gemsight::scanner
