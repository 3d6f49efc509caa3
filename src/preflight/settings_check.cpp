// The settings' rules as a preflight answer.
#include "preflight/settings_check.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace gemsight::preflight {

namespace {

struct Finding {
    std::string reason;
    LocalizedText message;
    LocalizedText fix;
};

bool unlocks(settings::Action action) {
    return action == settings::Action::UNLOCK || action == settings::Action::UNLOCK_AND_UNDEPRECATE;
}

bool every_weapon_blocked(const settings::UserSetting& setting, const game_data::StaticGameData& data) {
    const std::set<std::string> blocked(setting.trash_weapon_ids.begin(), setting.trash_weapon_ids.end());
    const auto weapons = data.list_weapons();
    return !weapons.empty() && std::all_of(weapons.begin(), weapons.end(), [&](const auto& weapon) {
        return blocked.contains(weapon.weapon_id);
    });
}

std::vector<std::string> unknown_stats(const settings::EssenceStats& rule,
                                       const game_data::StaticGameData& data) {
    std::vector<std::string> unknown;
    for (const auto& stat : {rule.attribute, rule.secondary, rule.skill}) {
        if (stat && !data.get_stat(*stat)) {
            unknown.push_back(*stat);
        }
    }
    return unknown;
}

void find_rules_that_change_nothing(const settings::UserSetting& setting,
                                    const game_data::StaticGameData& data, std::vector<Finding>& findings) {
    if (setting.treasure_action == settings::Action::KEEP && setting.trash_action == settings::Action::KEEP) {
        findings.push_back(
            {"changes_nothing",
             {"宝藏和养成材料的处理方式都是“保持不变”：扫描不会点击任何按钮。",
              "Both the treasure and the trash action are \"keep\": a scan clicks nothing."},
             {"在设置里为宝藏或养成材料选择一个处理方式（例如锁定宝藏）。",
              "Choose an action for treasure or trash in the settings (lock treasure, say)."}});
    }
    const auto& rules = setting.treasure_essence_stats;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const auto unknown = unknown_stats(rules[index], data);
        if (!unknown.empty()) {
            findings.push_back(
                {"rule_never_matches",
                 {fmt::format("第 {} 条宝藏规则含有游戏数据里没有的属性 {}，它永远不会匹配。", index + 1,
                              fmt::join(unknown, "、")),
                  fmt::format(
                      "Treasure rule {} names a stat the game data does not have ({}): it never matches.",
                      index + 1, fmt::join(unknown, ", "))},
                 {"在设置里删除或修改这条规则。", "Remove or change this rule in the settings."}});
        }
        const auto first = std::find(rules.begin(), rules.end(), rules[index]);
        if (first != rules.begin() + static_cast<std::ptrdiff_t>(index)) {
            findings.push_back({"duplicate_rule",
                                {fmt::format("第 {} 条宝藏规则与第 {} 条相同，不起作用。", index + 1,
                                             first - rules.begin() + 1),
                                 fmt::format("Treasure rule {} repeats rule {}: it changes nothing.",
                                             index + 1, first - rules.begin() + 1)},
                                {"在设置里删除重复的规则。", "Remove the repeated rule in the settings."}});
        }
    }
}

void find_unlock_everything(const settings::UserSetting& setting, const game_data::StaticGameData& data,
                            std::vector<Finding>& findings) {
    if (!unlocks(setting.trash_action)) {
        return;
    }
    const LocalizedText fix{"检查宝藏的处理方式、宝藏规则和被拦截的武器，确保想保留的基质会被判为宝藏。",
                            "Check the treasure action, the treasure rules and the blocked weapons, so the "
                            "essences you want to keep are judged treasure."};
    if (unlocks(setting.treasure_action)) {
        findings.push_back({"unlocks_every_essence",
                            {"宝藏和养成材料都会被解锁：扫描会解锁所有基质。",
                             "Both treasure and trash are unlocked: a scan unlocks every essence."},
                            fix});
        return;
    }
    if (setting.treasure_essence_stats.empty() && !setting.high_level_treasure_enabled &&
        every_weapon_blocked(setting, data)) {
        findings.push_back(
            {"unlocks_every_essence",
             {"所有武器都被拦截，又没有宝藏规则或高等级规则：每个基质都会被判为养成材料并解锁。",
              "Every weapon is blocked and there is no treasure or high-level rule: every "
              "essence is judged trash and unlocked."},
             fix});
    }
}

} // namespace

CheckResult check_settings(const settings::UserSetting& setting,
                           const game_data::StaticGameData& static_game_data) {
    std::vector<Finding> findings;
    find_unlock_everything(setting, static_game_data, findings);
    find_rules_that_change_nothing(setting, static_game_data, findings);

    CheckResult result;
    result.id = "settings";
    auto listed = nlohmann::ordered_json::array();
    for (const auto& finding : findings) {
        listed.push_back({{"reason", finding.reason},
                          {"message", {{"zh-CN", finding.message.zh_cn}, {"en", finding.message.en}}}});
    }
    result.details = {{"findings", std::move(listed)}};
    if (findings.empty()) {
        result.reason = "ok";
        result.message = {"设置没有发现问题。", "The settings look sound."};
        return result;
    }
    result.status = CheckStatus::warn;
    result.reason = findings.front().reason;
    LocalizedText message;
    for (const auto& finding : findings) {
        message.zh_cn += finding.message.zh_cn;
        message.en += (message.en.empty() ? "" : " ") + finding.message.en;
    }
    result.message = std::move(message);
    result.fix = findings.front().fix;
    return result;
}

} // namespace gemsight::preflight
