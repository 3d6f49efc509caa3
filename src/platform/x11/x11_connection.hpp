// One Xlib connection with the atoms the desktop backend reads and writes; X types stay in .cpp files.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

namespace gemsight::platform::x11 {

using XWindowId = unsigned long; // an X resource id (Window, Atom), as Xlib spells it
using XAtom = unsigned long;

struct DisplayCloser {
    void operator()(_XDisplay* display) const;
};
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

// Frees memory that Xlib handed out (property data, XQueryTree children, text lists).
struct XFreeDeleter {
    void operator()(void* data) const;
};

struct Atoms {
    XAtom net_client_list = 0;
    XAtom net_wm_name = 0;
    XAtom utf8_string = 0;
    XAtom net_active_window = 0;
    XAtom net_wm_state = 0;
    XAtom net_wm_state_hidden = 0;
    XAtom net_wm_state_maximized_vert = 0;
    XAtom net_wm_state_maximized_horz = 0;
    XAtom net_supporting_wm_check = 0;
    XAtom wm_state = 0;
    XAtom wm_change_state = 0;
    XAtom net_wm_pid = 0;
};

// Opens the named display (DISPLAY when empty); null when no X server answers.
[[nodiscard]] DisplayPtr open_display(const std::string& display_name = {});

// Interns every atom in one round trip.
[[nodiscard]] Atoms intern_atoms(_XDisplay* display);

} // namespace gemsight::platform::x11
