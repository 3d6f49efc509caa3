// The static game data records and the two code enumerations they use.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace gemsight::game_data {

using WeaponId = std::string;
using StatId = std::string;
using OptionalStatId = std::optional<StatId>;
// (attribute stat, secondary stat, skill stat), compared position by position.
using StatTuple = std::tuple<OptionalStatId, OptionalStatId, OptionalStatId>;

enum class StatType { ATTRIBUTE, SECONDARY, SKILL };
enum class WeaponTypeId { SWORD, CLAYM, LANCE, PISTOL, WAND };

inline constexpr std::array<std::pair<StatType, std::string_view>, 3> kStatTypeTexts{{
    {StatType::ATTRIBUTE, "ATTRIBUTE"},
    {StatType::SECONDARY, "SECONDARY"},
    {StatType::SKILL, "SKILL"},
}};

inline constexpr std::array<std::pair<WeaponTypeId, std::string_view>, 5> kWeaponTypeIdTexts{{
    {WeaponTypeId::SWORD, "SWORD"},
    {WeaponTypeId::CLAYM, "CLAYM"},
    {WeaponTypeId::LANCE, "LANCE"},
    {WeaponTypeId::PISTOL, "PISTOL"},
    {WeaponTypeId::WAND, "WAND"},
}};

namespace detail {
template <typename E, std::size_t N>
constexpr std::string_view text_of(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [member, text] : table) {
        if (member == value) {
            return text;
        }
    }
    return {};
}
template <typename E, std::size_t N>
constexpr std::optional<E> member_of(const std::array<std::pair<E, std::string_view>, N>& table,
                                     std::string_view text) {
    for (const auto& [member, member_text] : table) {
        if (member_text == text) {
            return member;
        }
    }
    return std::nullopt;
}
} // namespace detail

[[nodiscard]] constexpr std::string_view to_string(StatType value) {
    return detail::text_of(kStatTypeTexts, value);
}
[[nodiscard]] constexpr std::string_view to_string(WeaponTypeId value) {
    return detail::text_of(kWeaponTypeIdTexts, value);
}
// Exact, case-sensitive; absent for any other text.
[[nodiscard]] constexpr std::optional<StatType> parse_stat_type(std::string_view text) {
    return detail::member_of(kStatTypeTexts, text);
}
[[nodiscard]] constexpr std::optional<WeaponTypeId> parse_weapon_type_id(std::string_view text) {
    return detail::member_of(kWeaponTypeIdTexts, text);
}

struct WeaponV2 {
    WeaponId weapon_id;
    std::string name;
    std::string weapon_type; // a WeaponTypeId text as the file gives it; not checked against the types
    int rarity = 0;
    std::string icon_id;
    OptionalStatId stat1_id;
    OptionalStatId stat2_id;
    OptionalStatId stat3_id;

    [[nodiscard]] StatTuple stats() const { return {stat1_id, stat2_id, stat3_id}; }
    friend bool operator==(const WeaponV2&, const WeaponV2&) = default;
};

struct EssenceStatV2 {
    StatId stat_id;
    std::string name;
    std::string type; // a StatType text as the file gives it; see parse_stat_type

    friend bool operator==(const EssenceStatV2&, const EssenceStatV2&) = default;
};

struct WeaponTypeV2 {
    std::string weapon_type_id;
    std::string wiki_group_id;
    std::string name;
    std::string icon_id;
    int sort_order = 0;

    friend bool operator==(const WeaponTypeV2&, const WeaponTypeV2&) = default;
};

} // namespace gemsight::game_data
