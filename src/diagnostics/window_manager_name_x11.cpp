// The X11 window manager's name: the EWMH check window's _NET_WM_NAME, on a connection of its own.
#include "diagnostics/system_facts.hpp"

#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace gemsight::diagnostics {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { ::XCloseDisplay(display); }
};

} // namespace

std::optional<std::string> window_manager_name() {
    const std::unique_ptr<Display, DisplayCloser> display(::XOpenDisplay(nullptr));
    if (!display) {
        return std::nullopt;
    }
    Display* x = display.get();
    // The check window may be gone (a window manager that exited): its error must not end the process.
    platform::x11::ErrorTrap trap(x);
    const auto check = platform::x11::read_long_list(
        x, DefaultRootWindow(x), ::XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
    if (!check || check->empty()) {
        return std::nullopt;
    }
    auto name = platform::x11::read_utf8_property(x, check->front(), ::XInternAtom(x, "_NET_WM_NAME", False),
                                                  ::XInternAtom(x, "UTF8_STRING", False));
    (void)trap.sync();
    return name ? name : std::optional<std::string>(std::string());
}

} // namespace gemsight::diagnostics
