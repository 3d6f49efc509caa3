// What the screen shows, as JSON, so recognition tests can compare against the game's own state.
#pragma once

#include "core/point.hpp"
#include "sim/model/norvane_game.hpp"

#include <nlohmann/json.hpp>

namespace gemsight::sim {

// {"stats": [id|null x3], "levels": [int|null x3], "rarity": "5"|"4"|"other", "locked", "deprecated"}
[[nodiscard]] nlohmann::ordered_json essence_to_json(const Essence& essence);
// A delivery job taken by a click, as the game's list held it then.
[[nodiscard]] nlohmann::ordered_json claim_to_json(const DeliveryClaim& claim);

// The screen, the window's resolution, the selected essence (null when none), the grid's scroll
// state, the whole inventory, and the delivery-job list.
[[nodiscard]] nlohmann::ordered_json game_truth(const NorvaneGame& game, core::Size window_size);

} // namespace gemsight::sim
