// The game's window titles and the factory for the game's window manager.
#pragma once

#include "platform/desktop.hpp"
#include "window/window_manager.hpp"

#include <memory>
#include <string>
#include <vector>

namespace gemsight::window {

// Titles the game window may carry, in priority order.
const std::vector<std::string>& SUPPORTED_WINDOW_TITLES();

// The manager of the game window on `desktop`; the wiring creates it once per process.
std::shared_ptr<WindowManager> create_game_window_manager(std::shared_ptr<platform::Desktop> desktop);

} // namespace gemsight::window
