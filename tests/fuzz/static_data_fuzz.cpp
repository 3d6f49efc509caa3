// Fuzz target: the static data loader over four data files, then every lookup over what it loaded.
//
// The input holds the four files' texts separated by NUL bytes (JSON text never contains one), in the
// order Weapon.json, EssenceStat.json, WeaponType.json, RarityColor.json; missing parts are empty files.
#include "game_data/static_game_data.hpp"

#include "fuzz_scratch_dir.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gemsight::game_data;
    static constexpr std::array<std::string_view, 4> kFiles = {"Weapon.json", "EssenceStat.json",
                                                               "WeaponType.json", "RarityColor.json"};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const auto& root = gemsight::fuzz::scratch_dir();
    for (const auto file : kFiles) {
        const auto end = rest.find('\0');
        gemsight::fuzz::write_scratch_file(root / file, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    try {
        const StaticGameData loaded(root);
        for (const auto& weapon : loaded.list_weapons()) {
            (void)loaded.get_weapon(weapon.weapon_id);
            (void)loaded.get_weapon_type(weapon.weapon_type);
            (void)loaded.get_weapons_by_type(weapon.weapon_type);
            (void)loaded.get_rarity_color(weapon.rarity);
            const auto& ids = loaded.find_weapons_by_stats(weapon.stat1_id, weapon.stat2_id, weapon.stat3_id);
            if (ids.empty()) {
                std::abort(); // every weapon is found by its own stats
            }
        }
        for (const auto& stat : loaded.list_stats()) {
            (void)loaded.get_stat(stat.stat_id);
        }
        (void)loaded.list_weapon_types();
    } catch (const StaticGameDataLoadError&) {
    }
    return 0;
}
