// Test helper: a small static data directory written to a temporary folder.
#pragma once

#include "game_data/static_game_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace gemsight::testing {

// Stats: A (ATTRIBUTE), B (SECONDARY), C (SKILL), D (SKILL), X (an unknown type).
// Weapons: W1 and W2 carry (A, B, C); W3 carries (A, null, C); W4 (D, B, C) has an unlisted type.
class SmallStaticData {
public:
    SmallStaticData() {
        dir_ = std::filesystem::temp_directory_path() /
               ("gemsight_data_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        write("Weapon.json", R"({
  "W1": {"weapon_id": "W1", "name": "晨星", "weapon_type": "SWORD", "rarity": 6, "icon_id": "i1",
         "stat1_id": "A", "stat2_id": "B", "stat3_id": "C"},
  "W2": {"weapon_id": "W2", "name": "暮光", "weapon_type": "WAND", "rarity": 5, "icon_id": "i2",
         "stat1_id": "A", "stat2_id": "B", "stat3_id": "C"},
  "W3": {"weapon_id": "W3", "name": "孤影", "weapon_type": "SWORD", "rarity": 4, "icon_id": "i3",
         "stat1_id": "A", "stat2_id": null, "stat3_id": "C"},
  "W4": {"weapon_id": "W4", "name": "异器", "weapon_type": "BOW", "rarity": 5, "icon_id": "i4",
         "stat1_id": "D", "stat2_id": "B", "stat3_id": "C"}
})");
        write("EssenceStat.json", R"({
  "A": {"stat_id": "A", "name": "力量提升", "type": "ATTRIBUTE"},
  "B": {"stat_id": "B", "name": "攻击提升", "type": "SECONDARY"},
  "C": {"stat_id": "C", "name": "追击", "type": "SKILL"},
  "D": {"stat_id": "D", "name": "迅捷", "type": "SKILL"},
  "X": {"stat_id": "X", "name": "奇异", "type": "OTHER"}
})");
        write("WeaponType.json", R"({
  "SWORD": {"weapon_type_id": "SWORD", "wiki_group_id": "g1", "name": "单手剑", "icon_id": "t1", "sort_order": 1},
  "WAND": {"weapon_type_id": "WAND", "wiki_group_id": "g2", "name": "法杖", "icon_id": "t2", "sort_order": 2}
})");
        write("RarityColor.json", R"({"6": {"color": "#FF7000"}, "5": {"color": "#FFC800"}})");
        data_ = std::make_unique<game_data::StaticGameData>(dir_);
    }
    ~SmallStaticData() { std::filesystem::remove_all(dir_); }
    SmallStaticData(const SmallStaticData&) = delete;
    SmallStaticData& operator=(const SmallStaticData&) = delete;

    [[nodiscard]] const game_data::StaticGameData& data() const { return *data_; }
    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

private:
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    std::filesystem::path dir_;
    std::unique_ptr<game_data::StaticGameData> data_;
};

} // namespace gemsight::testing
