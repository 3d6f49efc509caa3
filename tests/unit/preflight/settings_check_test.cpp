#include "preflight/settings_check.hpp"

#include "wiring/recognition_providers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gemsight::preflight {
namespace {

using settings::Action;

const game_data::StaticGameData& game_data() {
    static const game_data::StaticGameData data(wiring::static_game_data_dir());
    return data;
}

std::vector<std::string> every_weapon() {
    std::vector<std::string> ids;
    for (const auto& weapon : game_data().list_weapons()) {
        ids.push_back(weapon.weapon_id);
    }
    return ids;
}

std::string some_stat(std::size_t index) {
    return game_data().list_stats().at(index).stat_id;
}

struct SettingsCase {
    std::string name;
    std::function<void(settings::UserSetting&)> change;
    CheckStatus status;
    std::vector<std::string> reasons; // every finding, in order
};

class SettingsCheck : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsCheck, FindsRulesThatChangeNothingOrUnlockEverything) {
    const SettingsCase& c = GetParam();
    settings::UserSetting setting;
    c.change(setting);
    const CheckResult result = check_settings(setting, game_data());
    EXPECT_EQ(result.id, "settings");
    EXPECT_EQ(result.status, c.status);
    std::vector<std::string> reasons;
    for (const auto& finding : result.details["findings"]) {
        reasons.push_back(finding["reason"]);
    }
    EXPECT_EQ(reasons, c.reasons);
    EXPECT_EQ(result.reason, c.reasons.empty() ? "ok" : c.reasons.front());
    EXPECT_EQ(result.fix.has_value(), !c.reasons.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCheck,
    ::testing::Values(
        SettingsCase{"Defaults", [](auto&) {}, CheckStatus::ok, {}},
        SettingsCase{"BothActionsKeep",
                     [](auto& s) {
                         s.treasure_action = Action::KEEP;
                         s.trash_action = Action::KEEP;
                     },
                     CheckStatus::warn,
                     {"changes_nothing"}},
        // Keeping treasure while trash is deprecated still does something.
        SettingsCase{"OnlyTreasureKept",
                     [](auto& s) {
                         s.treasure_action = Action::KEEP;
                         s.trash_action = Action::DEPRECATE;
                     },
                     CheckStatus::ok,
                     {}},
        SettingsCase{
            "RuleWithUnknownStat",
            [](auto& s) {
                s.treasure_essence_stats.push_back({some_stat(0), std::string("no_such_stat"), std::nullopt});
            },
            CheckStatus::warn,
            {"rule_never_matches"}},
        SettingsCase{"RepeatedRule",
                     [](auto& s) {
                         const settings::EssenceStats rule{some_stat(0), some_stat(1), std::nullopt};
                         s.treasure_essence_stats = {rule, {some_stat(2), std::nullopt, std::nullopt}, rule};
                     },
                     CheckStatus::warn,
                     {"duplicate_rule"}},
        SettingsCase{"TreasureAndTrashBothUnlock",
                     [](auto& s) {
                         s.treasure_action = Action::UNLOCK_AND_UNDEPRECATE;
                         s.trash_action = Action::UNLOCK;
                     },
                     CheckStatus::warn,
                     {"unlocks_every_essence"}},
        // Every weapon blocked and nothing else can make a treasure: every essence is trash.
        SettingsCase{"EveryWeaponBlocked",
                     [](auto& s) { s.trash_weapon_ids = every_weapon(); },
                     CheckStatus::warn,
                     {"unlocks_every_essence"}},
        SettingsCase{"EveryWeaponBlockedButARuleKeepsSome",
                     [](auto& s) {
                         s.trash_weapon_ids = every_weapon();
                         s.treasure_essence_stats.push_back({some_stat(0), std::nullopt, std::nullopt});
                     },
                     CheckStatus::ok,
                     {}},
        SettingsCase{"EveryWeaponBlockedButHighLevelOn",
                     [](auto& s) {
                         s.trash_weapon_ids = every_weapon();
                         s.high_level_treasure_enabled = true;
                     },
                     CheckStatus::ok,
                     {}},
        SettingsCase{"EveryWeaponBlockedButTrashOnlyDeprecated",
                     [](auto& s) {
                         s.trash_weapon_ids = every_weapon();
                         s.trash_action = Action::DEPRECATE;
                     },
                     CheckStatus::ok,
                     {}},
        SettingsCase{"AllButOneWeaponBlocked",
                     [](auto& s) {
                         s.trash_weapon_ids = every_weapon();
                         s.trash_weapon_ids.pop_back();
                     },
                     CheckStatus::ok,
                     {}},
        SettingsCase{
            "SeveralFindingsAllListed",
            [](auto& s) {
                s.treasure_action = Action::UNLOCK;
                s.trash_action = Action::UNLOCK;
                s.treasure_essence_stats = {{std::string("no_such_stat"), std::nullopt, std::nullopt},
                                            {std::string("no_such_stat"), std::nullopt, std::nullopt}};
            },
            CheckStatus::warn,
            {"unlocks_every_essence", "rule_never_matches", "rule_never_matches", "duplicate_rule"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace gemsight::preflight
