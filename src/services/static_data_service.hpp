// The game catalogue in a display-ready shape for the front end: weapons, weapon types with their
// members, essence stats and rarity colours, with icon URLs into the assets mount.
#pragma once

#include "game_data/static_game_data.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::services {

struct WeaponInfo {
    std::string id;
    std::string name;
    std::string icon_url;
    int rarity = 0;
    std::optional<std::string> attribute_stat_id;
    std::optional<std::string> secondary_stat_id;
    std::optional<std::string> skill_stat_id;
};

struct WeaponTypeInfo {
    std::string id; // the wiki group ID, not the type code
    std::string name;
    std::string icon_url;
    int sort_order = 0;
    std::vector<std::string> weapon_ids;
};

struct StatInfo {
    std::string id;
    std::string name;
    std::string tag_name;
    game_data::StatType type = game_data::StatType::ATTRIBUTE;
};

struct WeaponListResponse {
    std::vector<WeaponInfo> weapons;
};
struct WeaponTypeListResponse {
    std::vector<WeaponTypeInfo> weapon_types;
};
struct StatListResponse {
    std::vector<StatInfo> items;
};
struct RarityColorResponse {
    std::map<int, std::string> colors; // rarities 1 to 6
};

// Lower-camel-case keys; absent optionals are written as null.
[[nodiscard]] nlohmann::ordered_json to_json(const WeaponInfo& info);
[[nodiscard]] nlohmann::ordered_json to_json(const WeaponTypeInfo& info);
[[nodiscard]] nlohmann::ordered_json to_json(const StatInfo& info);
[[nodiscard]] nlohmann::ordered_json to_json(const WeaponListResponse& response);
[[nodiscard]] nlohmann::ordered_json to_json(const WeaponTypeListResponse& response);
[[nodiscard]] nlohmann::ordered_json to_json(const StatListResponse& response);
[[nodiscard]] nlohmann::ordered_json to_json(const RarityColorResponse& response);

class StaticDataService {
public:
    static constexpr std::string_view ITEM_ICON_PREFIX =
        "/api/assets/beyond/dynamicassets/gameplay/ui/sprites/itemicon/";
    static constexpr std::string_view GROUP_ICON_PREFIX =
        "/api/assets/beyond/dynamicassets/gameplay/ui/sprites/wiki/groupicon/";

    explicit StaticDataService(std::shared_ptr<const game_data::StaticGameData> static_game_data);

    [[nodiscard]] std::optional<WeaponInfo> get_weapon(std::string_view weapon_id) const;
    // Without a type (or with ""), every weapon in file order; otherwise the weapons of the first
    // type, in sort order, whose wiki group ID is `weapon_type_id`; none when no type has it.
    [[nodiscard]] WeaponListResponse list_weapons(const std::optional<std::string>& weapon_type_id) const;
    [[nodiscard]] WeaponTypeListResponse list_weapon_types() const;
    [[nodiscard]] RarityColorResponse get_rarity_colors() const;
    // Throws std::invalid_argument for a stat whose type is none of the three.
    [[nodiscard]] std::optional<StatInfo> get_essence(std::string_view stat_id) const;
    [[nodiscard]] StatListResponse list_essences() const;

private:
    [[nodiscard]] static std::string get_item_icon_url(std::string_view icon_id);
    [[nodiscard]] static std::string get_group_icon_url(std::string_view icon_id);

    std::shared_ptr<const game_data::StaticGameData> static_game_data_;
};

} // namespace gemsight::services
