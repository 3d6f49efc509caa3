// StaticGameData: the four game data files of one data directory, loaded once and indexed for lookup.
#pragma once

#include "game_data/records.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::game_data {

// Raised when the data directory cannot be loaded; the underlying failure is nested inside it.
class StaticGameDataLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StaticGameData {
public:
    // Loads Weapon.json, EssenceStat.json, WeaponType.json and RarityColor.json from data_root and
    // builds the indexes. Throws StaticGameDataLoadError ("Failed to load static game data V2: ...").
    explicit StaticGameData(std::filesystem::path data_root);

    [[nodiscard]] const std::filesystem::path& data_root() const { return data_root_; }

    [[nodiscard]] std::optional<WeaponV2> get_weapon(std::string_view weapon_id) const;
    [[nodiscard]] std::optional<EssenceStatV2> get_stat(std::string_view stat_id) const;
    [[nodiscard]] std::optional<WeaponTypeV2> get_weapon_type(WeaponTypeId type_id) const;
    [[nodiscard]] std::optional<WeaponTypeV2> get_weapon_type(std::string_view type_code) const;

    [[nodiscard]] std::vector<WeaponV2> list_weapons() const { return weapons_; }
    [[nodiscard]] std::vector<EssenceStatV2> list_stats() const { return stats_; }
    // Ascending by sort_order; equal sort orders keep WeaponType.json order.
    [[nodiscard]] std::vector<WeaponTypeV2> list_weapon_types() const;

    // The index's own lists (read-only); empty for a code without weapons or a triple no weapon has.
    [[nodiscard]] const std::vector<WeaponV2>& get_weapons_by_type(WeaponTypeId type_id) const;
    [[nodiscard]] const std::vector<WeaponV2>& get_weapons_by_type(std::string_view type_code) const;
    // Exact positional match on the whole triple; an absent argument matches only a null stat.
    [[nodiscard]] const std::vector<WeaponId>&
    find_weapons_by_stats(const OptionalStatId& attr = std::nullopt, const OptionalStatId& sec = std::nullopt,
                          const OptionalStatId& skill = std::nullopt) const;

    // "#FFFFFF" for a rarity without an entry.
    [[nodiscard]] std::string get_rarity_color(int rarity) const;

private:
    void load_data();
    void index_data();

    std::filesystem::path data_root_;
    // File order is kept in the vectors; the maps point into them by position.
    std::vector<WeaponV2> weapons_;
    std::map<WeaponId, std::size_t, std::less<>> weapon_positions_;
    std::vector<EssenceStatV2> stats_;
    std::map<StatId, std::size_t, std::less<>> stat_positions_;
    std::vector<std::pair<WeaponTypeId, WeaponTypeV2>> weapon_types_; // file order
    std::map<int, std::string> rarity_colors_;

    std::map<std::string, std::vector<WeaponV2>, std::less<>> weapons_by_type_;
    std::map<StatTuple, std::vector<WeaponId>> weapon_ids_by_stats_;
};

} // namespace gemsight::game_data
