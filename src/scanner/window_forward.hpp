// Bringing the game window forward before an engine reads it: restore, activate and show, each
// followed by a settle wait when it changed something.
#pragma once

#include "core/interfaces.hpp"

namespace gemsight::scanner {

void bring_window_forward(core::WindowActions& window_actions, double settle_seconds);

} // namespace gemsight::scanner
