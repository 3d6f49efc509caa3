// The invented Norvane catalogue: weapon types, essence stats, weapons and rarity colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gemsight::datagen {

struct StatEntry {
    std::string stat_id;
    std::string name;
    std::string type; // "ATTRIBUTE", "SECONDARY" or "SKILL"
};

struct WeaponTypeEntry {
    std::string weapon_type_id;
    std::string wiki_group_id;
    std::string name;
    std::string icon_id;
    int sort_order = 0;
};

struct WeaponEntry {
    std::string weapon_id;
    std::string name;
    std::string weapon_type;
    int rarity = 0;
    std::optional<std::string> stat1_id;
    std::optional<std::string> stat2_id;
    std::optional<std::string> stat3_id;
};

struct RarityColorEntry {
    int rarity = 0;
    std::string color; // "#RRGGBB"
};

[[nodiscard]] const std::vector<StatEntry>& catalogue_stats();
[[nodiscard]] const std::vector<WeaponTypeEntry>& catalogue_weapon_types();
[[nodiscard]] const std::vector<WeaponEntry>& catalogue_weapons();
[[nodiscard]] const std::vector<RarityColorEntry>& catalogue_rarity_colors();

// Item icon name of a weapon; every weapon has one.
[[nodiscard]] std::string weapon_icon_id(const WeaponEntry& weapon);

} // namespace gemsight::datagen
