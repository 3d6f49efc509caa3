// X11 and the headless desktop scale nothing per window: there is no DPI to compare.
#include "preflight/window_dpi.hpp"

namespace gemsight::preflight {

std::optional<WindowDpi> read_window_dpi(platform::WindowHandle /*window*/) {
    return std::nullopt;
}

} // namespace gemsight::preflight
