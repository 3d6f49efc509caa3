// Judges a recognised essence against the user's settings and the static game data.
#pragma once

#include "game_data/static_game_data.hpp"
#include "scanner/essence_data.hpp"
#include "settings/user_setting.hpp"

#include <string>

namespace gemsight::scanner {

// Pure: logs nothing, clicks nothing. The verdict's sentence is user-facing colour markup.
[[nodiscard]] EvaluationResult evaluate_essence(const EssenceData& data, const settings::UserSetting& setting,
                                                const game_data::StaticGameData& static_game_data);

// "<fg #color><bold>name（5★ type）</></>", or "<bold>id</>" for a weapon the data does not know.
[[nodiscard]] std::string describe_weapon(const game_data::WeaponId& weapon_id,
                                          const game_data::StaticGameData& static_game_data);

} // namespace gemsight::scanner
