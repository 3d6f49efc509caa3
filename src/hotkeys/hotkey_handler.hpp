// The wrapper around every hotkey handler: logs the key press and keeps a handler's error away from
// the key facility.
#pragma once

#include "core/interfaces.hpp"

namespace gemsight::hotkeys {

// The wrapped handler logs the press and its end at DEBUG; an error from `handler` is logged at ERROR,
// with its trace at DEBUG, and goes no further.
[[nodiscard]] core::HotkeyHandler hotkey_handler(core::HotkeyHandler handler);

} // namespace gemsight::hotkeys
