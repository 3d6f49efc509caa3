// Whether display scaling keeps the capture and the game's pixels in step: the game window's DPI
// against its monitor's (Windows), and the capture's size against the client rectangle.
#pragma once

#include "core/point.hpp"
#include "preflight/check_result.hpp"

#include <optional>

namespace gemsight::preflight {

// Dots per inch as the system reports them; 96 is 100 % scaling.
struct WindowDpi {
    int window_dpi = 96;
    int monitor_dpi = 96;
};

struct DisplayScalingFacts {
    std::optional<WindowDpi> dpi; // none where the system has no per-window DPI (or would not say)
    core::Size client_size;       // the client rectangle, in the pixels the system reports
    core::Size capture_size;      // what one capture of that rectangle returned
};

// A capture of another size than the client rectangle: fail (every region would shift). A window
// whose DPI differs from its monitor's (a game the system stretches): warn.
[[nodiscard]] CheckResult check_display_scaling(const DisplayScalingFacts& facts);

} // namespace gemsight::preflight
