// The title the game's window carries on every desktop.
#pragma once

namespace gemsight::sim {

inline constexpr const char* game_window_title = "Norvane";

} // namespace gemsight::sim
