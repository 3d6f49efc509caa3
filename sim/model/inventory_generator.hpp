// Builds a seeded, plausible essence inventory from the game data.
#pragma once

#include "sim/model/essence.hpp"
#include "sim/model/sim_game_data.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace gemsight::sim {

struct InventoryOptions {
    int count = 60;
    std::uint64_t seed = 1;
    double weapon_fit_share = 0.55; // essences whose triple is exactly some weapon's
    double locked_share = 0.3;
    double deprecated_share = 0.2;
    // Chance that an essence carries a stat the data set does not know (as after a game update).
    // Drawn from a stream of its own: the other essences and rows stay as they are without it.
    double unknown_stat_share = 0.0;
};

// Names of stats the data set does not know, none of them like a known stat's name.
[[nodiscard]] const std::vector<std::string>& unknown_stat_names();

// The same options and data always give the same inventory. Rarities are mostly five stars, some
// four and a few lower; rows 0 and 1 take levels 1..6, the skill row 1..3.
[[nodiscard]] std::vector<Essence> generate_inventory(const SimGameData& data,
                                                      const InventoryOptions& options);

} // namespace gemsight::sim
