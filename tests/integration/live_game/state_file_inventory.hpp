// The game window's state file read back as the simulator's essences, and the JSON forms the scan
// checks compare: shared by the live tool tests and the whole-system tests.
#pragma once

#include "game_data/static_game_data.hpp"
#include "scanner/scanner_engine.hpp"
#include "sim/model/essence.hpp"
#include "sim/model/truth.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace gemsight::testing {

inline const game_data::StaticGameData& static_game_data() {
    static const game_data::StaticGameData data(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" /
                                                "data" / "v2");
    return data;
}

inline sim::Essence essence_from_truth(const nlohmann::json& json) {
    sim::Essence essence;
    for (std::size_t row = 0; row < 3; ++row) {
        if (!json["stats"][row].is_null()) {
            essence.stats[row] = json["stats"][row].get<std::string>();
        }
        if (!json["levels"][row].is_null()) {
            essence.levels[row] = json["levels"][row].get<int>();
        }
    }
    const std::string rarity = json["rarity"];
    essence.rarity = rarity == "5" ? 5 : rarity == "4" ? 4 : 3;
    essence.locked = json["locked"];
    essence.deprecated = json["deprecated"];
    return essence;
}

inline std::vector<sim::Essence> inventory_from_truth(const nlohmann::json& state) {
    std::vector<sim::Essence> inventory;
    for (const auto& essence : state["inventory"]) {
        inventory.push_back(essence_from_truth(essence));
    }
    return inventory;
}

inline nlohmann::json inventory_json(const std::vector<sim::Essence>& inventory) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& essence : inventory) {
        out.push_back(nlohmann::json::parse(sim::essence_to_json(essence).dump()));
    }
    return out;
}

inline nlohmann::json counts_json(const scanner::WeaponEssenceCounts& counts) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [weapon, count] : counts) {
        out[weapon] = count;
    }
    return out;
}

} // namespace gemsight::testing
