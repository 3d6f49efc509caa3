// Conversion of the static records into the front end's catalogue shapes, and their ordering.
#include "services/static_data_service.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace gemsight::services {

using nlohmann::ordered_json;

namespace {

ordered_json optional_text(const std::optional<std::string>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

} // namespace

ordered_json to_json(const WeaponInfo& info) {
    return {{"id", info.id},
            {"name", info.name},
            {"iconUrl", info.icon_url},
            {"rarity", info.rarity},
            {"attributeStatId", optional_text(info.attribute_stat_id)},
            {"secondaryStatId", optional_text(info.secondary_stat_id)},
            {"skillStatId", optional_text(info.skill_stat_id)}};
}

ordered_json to_json(const WeaponTypeInfo& info) {
    return {{"id", info.id},
            {"name", info.name},
            {"iconUrl", info.icon_url},
            {"sortOrder", info.sort_order},
            {"weaponIds", info.weapon_ids}};
}

ordered_json to_json(const StatInfo& info) {
    return {{"id", info.id},
            {"name", info.name},
            {"tagName", info.tag_name},
            {"type", std::string(game_data::to_string(info.type))}};
}

ordered_json to_json(const WeaponListResponse& response) {
    ordered_json list = ordered_json::array();
    for (const auto& weapon : response.weapons) {
        list.push_back(to_json(weapon));
    }
    return {{"weapons", std::move(list)}};
}

ordered_json to_json(const WeaponTypeListResponse& response) {
    ordered_json list = ordered_json::array();
    for (const auto& type : response.weapon_types) {
        list.push_back(to_json(type));
    }
    return {{"weaponTypes", std::move(list)}};
}

ordered_json to_json(const StatListResponse& response) {
    ordered_json list = ordered_json::array();
    for (const auto& stat : response.items) {
        list.push_back(to_json(stat));
    }
    return {{"items", std::move(list)}};
}

ordered_json to_json(const RarityColorResponse& response) {
    ordered_json colors = ordered_json::object();
    for (const auto& [rarity, colour] : response.colors) {
        colors[std::to_string(rarity)] = colour;
    }
    return {{"colors", std::move(colors)}};
}

StaticDataService::StaticDataService(std::shared_ptr<const game_data::StaticGameData> static_game_data)
    : static_game_data_(std::move(static_game_data)) {
    if (!static_game_data_) {
        throw std::invalid_argument("StaticDataService needs the static game data");
    }
}

std::string StaticDataService::get_item_icon_url(std::string_view icon_id) {
    return icon_id.empty() ? std::string() : std::string(ITEM_ICON_PREFIX) + std::string(icon_id) + ".png";
}

std::string StaticDataService::get_group_icon_url(std::string_view icon_id) {
    return icon_id.empty() ? std::string() : std::string(GROUP_ICON_PREFIX) + std::string(icon_id) + ".png";
}

std::optional<WeaponInfo> StaticDataService::get_weapon(std::string_view weapon_id) const {
    const auto weapon = static_game_data_->get_weapon(weapon_id);
    if (!weapon) {
        return std::nullopt;
    }
    return WeaponInfo{.id = weapon->weapon_id,
                      .name = weapon->name,
                      .icon_url = get_item_icon_url(weapon->icon_id),
                      .rarity = weapon->rarity,
                      .attribute_stat_id = weapon->stat1_id,
                      .secondary_stat_id = weapon->stat2_id,
                      .skill_stat_id = weapon->stat3_id};
}

WeaponListResponse StaticDataService::list_weapons(const std::optional<std::string>& weapon_type_id) const {
    std::vector<game_data::WeaponV2> weapons;
    if (!weapon_type_id || weapon_type_id->empty()) {
        weapons = static_game_data_->list_weapons();
    } else {
        for (const auto& type : static_game_data_->list_weapon_types()) {
            if (type.wiki_group_id == *weapon_type_id) {
                weapons = static_game_data_->get_weapons_by_type(type.weapon_type_id);
                break;
            }
        }
    }
    WeaponListResponse response;
    for (const auto& weapon : weapons) {
        if (auto info = get_weapon(weapon.weapon_id)) {
            response.weapons.push_back(std::move(*info));
        }
    }
    return response;
}

WeaponTypeListResponse StaticDataService::list_weapon_types() const {
    WeaponTypeListResponse response;
    for (const auto& type : static_game_data_->list_weapon_types()) {
        std::vector<game_data::WeaponV2> members =
            static_game_data_->get_weapons_by_type(type.weapon_type_id);
        std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
            return std::tie(a.rarity, a.weapon_id) < std::tie(b.rarity, b.weapon_id);
        });
        WeaponTypeInfo info{.id = type.wiki_group_id,
                            .name = type.name,
                            .icon_url = get_group_icon_url(type.icon_id),
                            .sort_order = type.sort_order,
                            .weapon_ids = {}};
        for (const auto& weapon : members) {
            info.weapon_ids.push_back(weapon.weapon_id);
        }
        response.weapon_types.push_back(std::move(info));
    }
    return response;
}

RarityColorResponse StaticDataService::get_rarity_colors() const {
    RarityColorResponse response;
    for (int rarity = 1; rarity <= 6; ++rarity) {
        response.colors[rarity] = static_game_data_->get_rarity_color(rarity);
    }
    return response;
}

std::optional<StatInfo> StaticDataService::get_essence(std::string_view stat_id) const {
    const auto stat = static_game_data_->get_stat(stat_id);
    if (!stat) {
        return std::nullopt;
    }
    const auto type = game_data::parse_stat_type(stat->type);
    if (!type) {
        throw std::invalid_argument("Unknown stat type '" + stat->type + "' of stat " + stat->stat_id);
    }
    return StatInfo{.id = stat->stat_id, .name = stat->name, .tag_name = stat->name, .type = *type};
}

StatListResponse StaticDataService::list_essences() const {
    StatListResponse response;
    for (const auto& stat : static_game_data_->list_stats()) {
        if (auto info = get_essence(stat.stat_id)) {
            response.items.push_back(std::move(*info));
        }
    }
    return response;
}

} // namespace gemsight::services
