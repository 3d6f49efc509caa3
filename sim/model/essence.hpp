// One weapon essence as the game holds it: three stat rows with levels, rarity and two marks.
#pragma once

#include "sim/model/sim_game_data.hpp"

#include <array>
#include <optional>
#include <string>

namespace gemsight::sim {

inline constexpr int max_level = 6;
inline constexpr int max_skill_level = 3;

struct Essence {
    StatTriple stats;                         // rows top to bottom; an absent stat leaves its row empty
    std::array<std::optional<int>, 3> levels; // present exactly where the stat is
    int rarity = 5;                           // stars, 1..5
    bool locked = false;
    bool deprecated = false;

    friend bool operator==(const Essence&, const Essence&) = default;
};

// The rarity as the recognizers name it: "5", "4" or "other".
[[nodiscard]] std::string rarity_label(int rarity);

} // namespace gemsight::sim
