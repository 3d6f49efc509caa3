// The evaluation rules, first deciding rule wins.
#include "scanner/evaluation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace gemsight::scanner {
namespace {

constexpr const char* TREASURE_WORD = "<green><bold><underline>宝藏</></></>";
constexpr const char* TRASH_WORD = "<red><bold><underline>养成材料</></></>";

struct HighLevel {
    bool found = false;
    std::string note;
};

HighLevel find_high_level(const EssenceData& data, const settings::UserSetting& setting,
                          const game_data::StaticGameData& static_game_data) {
    if (!setting.high_level_treasure_enabled) {
        return {};
    }
    for (std::size_t row = 0; row < data.stats.size(); ++row) {
        const auto& stat_id = data.stats[row];
        const auto& level = data.levels[row];
        if (!stat_id || !level) {
            continue;
        }
        const auto stat = static_game_data.get_stat(*stat_id);
        if (!stat) {
            continue;
        }
        int threshold = 0;
        if (stat->type == "ATTRIBUTE") {
            threshold = setting.high_level_treasure_attribute_threshold;
        } else if (stat->type == "SECONDARY") {
            threshold = setting.high_level_treasure_secondary_threshold;
        } else if (stat->type == "SKILL") {
            threshold = setting.high_level_treasure_skill_threshold;
        } else {
            continue;
        }
        if (*level >= threshold) {
            return {true, fmt::format("（含高等级属性词条：{}+{}）", stat->name, *level)};
        }
    }
    return {};
}

bool rule_matches(const settings::EssenceStats& rule, const EssenceData& data) {
    const auto present = [&](const std::optional<std::string>& wanted) {
        return std::find(data.stats.begin(), data.stats.end(), wanted) != data.stats.end();
    };
    return present(rule.attribute) && present(rule.secondary) && present(rule.skill);
}

std::string describe_weapons(const std::vector<game_data::WeaponId>& weapon_ids,
                             const game_data::StaticGameData& static_game_data) {
    std::string text;
    for (const auto& weapon_id : weapon_ids) {
        if (!text.empty()) {
            text += "、";
        }
        text += describe_weapon(weapon_id, static_game_data);
    }
    return text;
}

} // namespace

std::string describe_weapon(const game_data::WeaponId& weapon_id,
                            const game_data::StaticGameData& static_game_data) {
    const auto weapon = static_game_data.get_weapon(weapon_id);
    if (!weapon) {
        return fmt::format("<bold>{}</>", weapon_id);
    }
    const auto type = static_game_data.get_weapon_type(std::string_view(weapon->weapon_type));
    return fmt::format("<fg {}><bold>{}（{}★ {}）</></>", static_game_data.get_rarity_color(weapon->rarity),
                       weapon->name, weapon->rarity, type ? type->name : std::string("未知类型"));
}

EvaluationResult evaluate_essence(const EssenceData& data, const settings::UserSetting& setting,
                                  const game_data::StaticGameData& static_game_data) {
    if (data.rarity != core::RarityLabel::FIVE &&
        setting.non_five_star_behavior == settings::NonFiveStarBehavior::SKIP) {
        return {.quality = EssenceQuality::SKIP,
                .log_message = "这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。"};
    }

    const HighLevel high = find_high_level(data, setting, static_game_data);

    for (const auto& rule : setting.treasure_essence_stats) {
        if (rule_matches(rule, data)) {
            return {.quality = EssenceQuality::TREASURE,
                    .log_message = fmt::format("这个基质是{}，因为它符合你设定的宝藏基质条件{}。",
                                               TREASURE_WORD, high.note),
                    .is_high_level = high.found};
        }
    }

    // Weapons keep the data file's order in the sentences; the result carries them as a set.
    const auto& matched = static_game_data.find_weapons_by_stats(data.stats[0], data.stats[1], data.stats[2]);
    if (matched.empty()) {
        if (high.found) {
            return {.quality = EssenceQuality::TREASURE,
                    .log_message = fmt::format(
                        "这个基质是{}，因为它有高等级属性词条{}。<dim>（但不匹配任何已实装武器）</>",
                        TREASURE_WORD, high.note),
                    .is_high_level = true};
        }
        return {.quality = EssenceQuality::TRASH,
                .log_message = fmt::format("这个基质是{}，它不匹配任何已实装武器。", TRASH_WORD)};
    }

    const auto& blocked = setting.trash_weapon_ids;
    std::vector<game_data::WeaponId> unblocked;
    for (const auto& weapon_id : matched) {
        if (std::find(blocked.begin(), blocked.end(), weapon_id) == blocked.end() &&
            std::find(unblocked.begin(), unblocked.end(), weapon_id) == unblocked.end()) {
            unblocked.push_back(weapon_id);
        }
    }
    if (!unblocked.empty()) {
        return {.quality = EssenceQuality::TREASURE,
                .log_message = fmt::format("这个基质是{}，它完美契合武器{}{}。", TREASURE_WORD,
                                           describe_weapons(unblocked, static_game_data), high.note),
                .matched_weapons = {unblocked.begin(), unblocked.end()},
                .is_high_level = high.found};
    }

    std::vector<game_data::WeaponId> all;
    for (const auto& weapon_id : matched) {
        if (std::find(all.begin(), all.end(), weapon_id) == all.end()) {
            all.push_back(weapon_id);
        }
    }
    const std::string weapons = describe_weapons(all, static_game_data);
    if (high.found) {
        return {.quality = EssenceQuality::TREASURE,
                .log_message = fmt::format("这个基质是{}，因为它有高等级属性词条{}。<yellow>"
                                           "即使它匹配的所有武器{}均已被用户手动拦截。</>",
                                           TREASURE_WORD, high.note, weapons),
                .matched_weapons = {all.begin(), all.end()},
                .matched_weapons_all_blocked = true,
                .is_high_level = true};
    }
    return {.quality = EssenceQuality::TRASH,
            .log_message =
                fmt::format("这个基质虽然匹配武器{}，但匹配的所有武器均已被用户手动拦截，因此这个基质是{}。",
                            weapons, TRASH_WORD),
            .matched_weapons = {all.begin(), all.end()},
            .matched_weapons_all_blocked = true};
}

} // namespace gemsight::scanner
