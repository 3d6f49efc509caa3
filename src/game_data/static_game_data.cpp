// Loading, validation and indexing of the static game data files.
#include "game_data/static_game_data.hpp"

#include "core/utf8_path.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

namespace gemsight::game_data {

namespace {

using nlohmann::ordered_json;

// A failure inside one data file; its text names the file and the entry.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ordered_json read_json_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw DataFileError(fmt::format("cannot open {}", core::utf8_text(file)));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw DataFileError(fmt::format("cannot read {}", core::utf8_text(file)));
    }
    try {
        ordered_json document = ordered_json::parse(content.str());
        if (!document.is_object()) {
            throw DataFileError(
                fmt::format("{}: the document is not a JSON object", core::utf8_text(file.filename())));
        }
        return document;
    } catch (const ordered_json::exception& e) { // malformed text, or a number beyond a double's range
        throw DataFileError(fmt::format("{}: invalid JSON: {}", core::utf8_text(file.filename()), e.what()));
    }
}

// Checks one entry of a data file and reads its fields; every message names file and entry.
class EntryReader {
public:
    EntryReader(std::string file, const std::string& key, const ordered_json& value)
        : file_(std::move(file)), key_(key), value_(value) {
        if (!value_.is_object()) {
            fail(fmt::format("the value is {} instead of an object", value_.type_name()));
        }
    }

    // Missing and unexpected keys both fail, so a renamed field cannot slip through as a default.
    void require_exact_keys(std::initializer_list<std::string_view> keys) const {
        const std::set<std::string_view> expected(keys.begin(), keys.end());
        for (const auto& expected_key : expected) {
            if (!value_.contains(std::string(expected_key))) {
                fail(fmt::format("missing key \"{}\"", expected_key));
            }
        }
        for (const auto& item : value_.items()) {
            if (!expected.contains(item.key())) {
                fail(fmt::format("unexpected key \"{}\"", item.key()));
            }
        }
    }

    [[nodiscard]] std::string text(std::string_view name) const {
        const auto& field = at(name);
        if (!field.is_string()) {
            fail(fmt::format("\"{}\" must be a string, not {}", name, field.type_name()));
        }
        return field.get<std::string>();
    }

    [[nodiscard]] std::optional<std::string> optional_text(std::string_view name) const {
        const auto& field = at(name);
        if (field.is_null()) {
            return std::nullopt;
        }
        if (!field.is_string()) {
            fail(fmt::format("\"{}\" must be a string or null, not {}", name, field.type_name()));
        }
        return field.get<std::string>();
    }

    [[nodiscard]] int integer(std::string_view name) const {
        const auto& field = at(name);
        if (!field.is_number_integer()) {
            fail(fmt::format("\"{}\" must be an integer, not {}", name, field.type_name()));
        }
        const auto number = field.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            fail(fmt::format("\"{}\" is out of range", name));
        }
        return static_cast<int>(number);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw DataFileError(fmt::format("{}: entry \"{}\": {}", file_, key_, what));
    }

private:
    const ordered_json& at(std::string_view name) const {
        const auto found = value_.find(std::string(name));
        if (found == value_.end()) {
            fail(fmt::format("missing key \"{}\"", name));
        }
        return *found;
    }

    std::string file_;
    std::string key_;
    const ordered_json& value_;
};

// Decimal integer text with an optional sign, nothing else.
std::optional<int> parse_rarity_key(const std::string& key) {
    std::string_view text = key;
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative)) {
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

const std::vector<WeaponV2> kNoWeapons;
const std::vector<WeaponId> kNoWeaponIds;

} // namespace

StaticGameData::StaticGameData(std::filesystem::path data_root) : data_root_(std::move(data_root)) {
    try {
        load_data();
    } catch (const std::exception& e) {
        std::throw_with_nested(
            StaticGameDataLoadError(fmt::format("Failed to load static game data V2: {}", e.what())));
    }
    index_data();
}

void StaticGameData::load_data() {
    const auto weapons = read_json_file(data_root_ / "Weapon.json");
    for (const auto& [key, value] : weapons.items()) {
        const EntryReader entry("Weapon.json", key, value);
        entry.require_exact_keys(
            {"weapon_id", "name", "weapon_type", "rarity", "icon_id", "stat1_id", "stat2_id", "stat3_id"});
        weapon_positions_.emplace(key, weapons_.size());
        weapons_.push_back(WeaponV2{
            .weapon_id = entry.text("weapon_id"),
            .name = entry.text("name"),
            .weapon_type = entry.text("weapon_type"),
            .rarity = entry.integer("rarity"),
            .icon_id = entry.text("icon_id"),
            .stat1_id = entry.optional_text("stat1_id"),
            .stat2_id = entry.optional_text("stat2_id"),
            .stat3_id = entry.optional_text("stat3_id"),
        });
    }

    const auto stats = read_json_file(data_root_ / "EssenceStat.json");
    for (const auto& [key, value] : stats.items()) {
        const EntryReader entry("EssenceStat.json", key, value);
        entry.require_exact_keys({"stat_id", "name", "type"});
        stat_positions_.emplace(key, stats_.size());
        stats_.push_back(EssenceStatV2{
            .stat_id = entry.text("stat_id"),
            .name = entry.text("name"),
            .type = entry.text("type"),
        });
    }

    const auto types = read_json_file(data_root_ / "WeaponType.json");
    for (const auto& [key, value] : types.items()) {
        const EntryReader entry("WeaponType.json", key, value);
        const auto type_id = parse_weapon_type_id(key);
        if (!type_id) {
            entry.fail("the key is not a weapon type code (SWORD, CLAYM, LANCE, PISTOL or WAND)");
        }
        entry.require_exact_keys({"weapon_type_id", "wiki_group_id", "name", "icon_id", "sort_order"});
        weapon_types_.emplace_back(*type_id, WeaponTypeV2{
                                                 .weapon_type_id = entry.text("weapon_type_id"),
                                                 .wiki_group_id = entry.text("wiki_group_id"),
                                                 .name = entry.text("name"),
                                                 .icon_id = entry.text("icon_id"),
                                                 .sort_order = entry.integer("sort_order"),
                                             });
    }

    const auto colors = read_json_file(data_root_ / "RarityColor.json");
    for (const auto& [key, value] : colors.items()) {
        const EntryReader entry("RarityColor.json", key, value);
        const auto rarity = parse_rarity_key(key);
        if (!rarity) {
            entry.fail("the key is not an integer rarity");
        }
        rarity_colors_[*rarity] = entry.text("color");
    }
}

void StaticGameData::index_data() {
    for (const auto& weapon : weapons_) {
        weapons_by_type_[weapon.weapon_type].push_back(weapon);
    }
    for (const auto& weapon : weapons_) {
        weapon_ids_by_stats_[weapon.stats()].push_back(weapon.weapon_id);
    }
}

std::optional<WeaponV2> StaticGameData::get_weapon(std::string_view weapon_id) const {
    const auto found = weapon_positions_.find(weapon_id);
    if (found == weapon_positions_.end()) {
        return std::nullopt;
    }
    return weapons_[found->second];
}

std::optional<EssenceStatV2> StaticGameData::get_stat(std::string_view stat_id) const {
    const auto found = stat_positions_.find(stat_id);
    if (found == stat_positions_.end()) {
        return std::nullopt;
    }
    return stats_[found->second];
}

std::optional<WeaponTypeV2> StaticGameData::get_weapon_type(WeaponTypeId type_id) const {
    for (const auto& [id, type] : weapon_types_) {
        if (id == type_id) {
            return type;
        }
    }
    return std::nullopt;
}

std::optional<WeaponTypeV2> StaticGameData::get_weapon_type(std::string_view type_code) const {
    const auto type_id = parse_weapon_type_id(type_code);
    if (!type_id) {
        return std::nullopt;
    }
    return get_weapon_type(*type_id);
}

std::vector<WeaponTypeV2> StaticGameData::list_weapon_types() const {
    std::vector<WeaponTypeV2> result;
    result.reserve(weapon_types_.size());
    for (const auto& entry : weapon_types_) {
        result.push_back(entry.second);
    }
    std::stable_sort(result.begin(), result.end(), [](const WeaponTypeV2& a, const WeaponTypeV2& b) {
        return a.sort_order < b.sort_order;
    });
    return result;
}

const std::vector<WeaponV2>& StaticGameData::get_weapons_by_type(WeaponTypeId type_id) const {
    return get_weapons_by_type(to_string(type_id));
}

const std::vector<WeaponV2>& StaticGameData::get_weapons_by_type(std::string_view type_code) const {
    const auto found = weapons_by_type_.find(type_code);
    return found == weapons_by_type_.end() ? kNoWeapons : found->second;
}

const std::vector<WeaponId>& StaticGameData::find_weapons_by_stats(const OptionalStatId& attr,
                                                                   const OptionalStatId& sec,
                                                                   const OptionalStatId& skill) const {
    const auto found = weapon_ids_by_stats_.find(StatTuple{attr, sec, skill});
    return found == weapon_ids_by_stats_.end() ? kNoWeaponIds : found->second;
}

std::string StaticGameData::get_rarity_color(int rarity) const {
    const auto found = rarity_colors_.find(rarity);
    return found == rarity_colors_.end() ? std::string("#FFFFFF") : found->second;
}

} // namespace gemsight::game_data
