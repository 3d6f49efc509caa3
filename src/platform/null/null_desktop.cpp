// Every per-window call on the headless desktop fails: no handle can name a window there.
#include "platform/null/null_desktop.hpp"

#include <fmt/format.h>

namespace gemsight::platform {

namespace {
[[noreturn]] void no_such_window(WindowHandle window) {
    throw PlatformError(
        fmt::format("Invalid window handle {:#x}: the headless desktop has no windows", window));
}
} // namespace

std::string NullDesktop::get_window_text(WindowHandle window) {
    no_such_window(window);
}
bool NullDesktop::is_foreground(WindowHandle window) {
    no_such_window(window);
}
bool NullDesktop::is_minimized(WindowHandle window) {
    no_such_window(window);
}
bool NullDesktop::is_maximized(WindowHandle window) {
    no_such_window(window);
}
bool NullDesktop::is_visible(WindowHandle window) {
    no_such_window(window);
}
void NullDesktop::restore(WindowHandle window) {
    no_such_window(window);
}
void NullDesktop::show(WindowHandle window) {
    no_such_window(window);
}
void NullDesktop::set_foreground(WindowHandle window) {
    no_such_window(window);
}
ClientRect NullDesktop::get_client_rect(WindowHandle window) {
    no_such_window(window);
}
core::Point NullDesktop::client_to_screen(WindowHandle window, core::Point) {
    no_such_window(window);
}

ScreenBitmap NullDesktop::capture_screen(const core::Region&) {
    throw PlatformError("Screen capture failed: the headless desktop has no screen");
}

} // namespace gemsight::platform
