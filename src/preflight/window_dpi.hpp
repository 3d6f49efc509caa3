// The game window's DPI and its monitor's, where the system keeps them per window (Windows).
#pragma once

#include "platform/desktop.hpp"
#include "preflight/display_scaling_check.hpp"

#include <optional>

namespace gemsight::preflight {

// None on systems without per-window DPI, for a handle of 0, or when the system does not answer.
[[nodiscard]] std::optional<WindowDpi> read_window_dpi(platform::WindowHandle window);

} // namespace gemsight::preflight
