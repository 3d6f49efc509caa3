// Whether the player's settings would do what a scan is for: rules that change nothing, and rules
// that would unlock every essence.
#pragma once

#include "game_data/static_game_data.hpp"
#include "preflight/check_result.hpp"
#include "settings/user_setting.hpp"

namespace gemsight::preflight {

// Warns when a scan would click nothing (both actions "keep"), when a treasure rule can never match
// (a stat the game data does not know) or repeats an earlier one, and when every essence would end up
// unlocked (both actions unlock, or the trash action unlocks while nothing can be a treasure: no
// rules, no high-level rule and every weapon blocked). Every finding is listed in the details; the
// first one names the reason.
[[nodiscard]] CheckResult check_settings(const settings::UserSetting& setting,
                                         const game_data::StaticGameData& static_game_data);

} // namespace gemsight::preflight
