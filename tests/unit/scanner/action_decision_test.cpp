// The action truth table, uncertain states and the skip verdict.
#include "scanner/action_decision.hpp"

#include <gtest/gtest.h>

namespace gemsight::scanner {
namespace {

using core::AbandonStatusLabel;
using core::LockStatusLabel;
using settings::Action;

const ScannerAction LOCK{ActionType::CLICK_LOCK, LOCK_MESSAGE};
const ScannerAction UNLOCK{ActionType::CLICK_LOCK, UNLOCK_MESSAGE};
const ScannerAction DEPRECATE{ActionType::CLICK_ABANDON, DEPRECATE_MESSAGE};
const ScannerAction UNDEPRECATE{ActionType::CLICK_ABANDON, UNDEPRECATE_MESSAGE};

EssenceData essence(LockStatusLabel lock, AbandonStatusLabel abandon) {
    EssenceData data;
    data.lock_label = lock;
    data.abandon_label = abandon;
    return data;
}

using Row = std::array<std::vector<ScannerAction>, 4>;
// Columns: (not locked, not deprecated), (not locked, deprecated), (locked, not deprecated), (locked,
// deprecated).
const std::vector<std::pair<Action, Row>> TRUTH_TABLE = {
    {Action::KEEP, {{{}, {}, {}, {}}}},
    {Action::LOCK, {{{LOCK}, {LOCK}, {}, {}}}},
    {Action::UNLOCK, {{{}, {}, {UNLOCK}, {UNLOCK}}}},
    {Action::DEPRECATE, {{{DEPRECATE}, {}, {DEPRECATE}, {}}}},
    {Action::UNDEPRECATE, {{{}, {UNDEPRECATE}, {}, {UNDEPRECATE}}}},
    {Action::UNLOCK_AND_UNDEPRECATE, {{{}, {UNDEPRECATE}, {UNLOCK}, {UNLOCK, UNDEPRECATE}}}},
    {Action::DEPRECATE_IF_NOT_LOCKED, {{{DEPRECATE}, {}, {}, {}}}},
    {Action::LOCK_IF_NOT_DEPRECATED, {{{LOCK}, {}, {}, {}}}},
};
const std::array<std::pair<LockStatusLabel, AbandonStatusLabel>, 4> COLUMNS{{
    {LockStatusLabel::NOT_LOCKED, AbandonStatusLabel::NOT_ABANDONED},
    {LockStatusLabel::NOT_LOCKED, AbandonStatusLabel::ABANDONED},
    {LockStatusLabel::LOCKED, AbandonStatusLabel::NOT_ABANDONED},
    {LockStatusLabel::LOCKED, AbandonStatusLabel::ABANDONED},
}};

TEST(DecideActions, TruthTableForTreasureAndTrash) {
    for (const auto& [action, row] : TRUTH_TABLE) {
        for (std::size_t column = 0; column < COLUMNS.size(); ++column) {
            const auto data = essence(COLUMNS[column].first, COLUMNS[column].second);
            SCOPED_TRACE(::testing::Message()
                         << "column " << column << " action " << static_cast<int>(action));
            // The action applies through whichever verdict selects it; the other slot must not matter.
            settings::UserSetting treasure_setting;
            treasure_setting.treasure_action = action;
            treasure_setting.trash_action = Action::DEPRECATE;
            EXPECT_EQ(decide_actions(data, {.quality = EssenceQuality::TREASURE}, treasure_setting),
                      row[column]);
            settings::UserSetting trash_setting;
            trash_setting.trash_action = action;
            trash_setting.treasure_action = Action::UNLOCK_AND_UNDEPRECATE;
            EXPECT_EQ(decide_actions(data, {.quality = EssenceQuality::TRASH}, trash_setting), row[column]);
        }
    }
}

TEST(DecideActions, SkipNeverClicks) {
    for (const auto& [action, row] : TRUTH_TABLE) {
        settings::UserSetting setting;
        setting.treasure_action = action;
        setting.trash_action = action;
        for (const auto& [lock, abandon] : COLUMNS) {
            EXPECT_TRUE(
                decide_actions(essence(lock, abandon), {.quality = EssenceQuality::SKIP}, setting).empty());
        }
    }
}

TEST(DecideActions, UncertainStatesNeverClickAndSatisfyNoCondition) {
    struct Case {
        Action action;
        LockStatusLabel lock;
        AbandonStatusLabel abandon;
        std::vector<ScannerAction> expected;
    };
    const Case cases[] = {
        {Action::LOCK, LockStatusLabel::MAYBE_LOCKED, AbandonStatusLabel::NOT_ABANDONED, {}},
        {Action::UNLOCK, LockStatusLabel::MAYBE_LOCKED, AbandonStatusLabel::ABANDONED, {}},
        {Action::DEPRECATE, LockStatusLabel::LOCKED, AbandonStatusLabel::MAYBE_ABANDONED, {}},
        {Action::UNLOCK_AND_UNDEPRECATE,
         LockStatusLabel::LOCKED,
         AbandonStatusLabel::MAYBE_ABANDONED,
         {UNLOCK}},
        {Action::UNLOCK_AND_UNDEPRECATE,
         LockStatusLabel::MAYBE_LOCKED,
         AbandonStatusLabel::ABANDONED,
         {UNDEPRECATE}},
        {Action::DEPRECATE_IF_NOT_LOCKED,
         LockStatusLabel::MAYBE_LOCKED,
         AbandonStatusLabel::NOT_ABANDONED,
         {}},
        {Action::LOCK_IF_NOT_DEPRECATED,
         LockStatusLabel::NOT_LOCKED,
         AbandonStatusLabel::MAYBE_ABANDONED,
         {}},
    };
    for (const auto& c : cases) {
        settings::UserSetting setting;
        setting.treasure_action = c.action;
        EXPECT_EQ(decide_actions(essence(c.lock, c.abandon), {.quality = EssenceQuality::TREASURE}, setting),
                  c.expected);
    }
}

TEST(DecideActions, DefaultSettingsLockTreasureAndUnlockTrash) {
    const settings::UserSetting defaults;
    const auto fresh = essence(LockStatusLabel::NOT_LOCKED, AbandonStatusLabel::NOT_ABANDONED);
    const auto locked = essence(LockStatusLabel::LOCKED, AbandonStatusLabel::NOT_ABANDONED);
    EXPECT_EQ(decide_actions(fresh, {.quality = EssenceQuality::TREASURE}, defaults), std::vector{LOCK});
    EXPECT_EQ(decide_actions(locked, {.quality = EssenceQuality::TRASH}, defaults), std::vector{UNLOCK});
}

} // namespace
} // namespace gemsight::scanner
