// Opening and closing connections, and the atoms of the window-manager conventions the backend uses.
#include "platform/x11/x11_connection.hpp"

#include <X11/Xlib.h>

#include <array>

namespace gemsight::platform::x11 {

void DisplayCloser::operator()(_XDisplay* display) const {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

void XFreeDeleter::operator()(void* data) const {
    if (data != nullptr) {
        XFree(data);
    }
}

DisplayPtr open_display(const std::string& display_name) {
    return DisplayPtr(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str()));
}

Atoms intern_atoms(_XDisplay* display) {
    std::array names{"_NET_CLIENT_LIST",
                     "_NET_WM_NAME",
                     "UTF8_STRING",
                     "_NET_ACTIVE_WINDOW",
                     "_NET_WM_STATE",
                     "_NET_WM_STATE_HIDDEN",
                     "_NET_WM_STATE_MAXIMIZED_VERT",
                     "_NET_WM_STATE_MAXIMIZED_HORZ",
                     "_NET_SUPPORTING_WM_CHECK",
                     "WM_STATE",
                     "WM_CHANGE_STATE",
                     "_NET_WM_PID"};
    std::array<Atom, names.size()> atoms{};
    std::array<char*, names.size()> mutable_names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        mutable_names[i] = const_cast<char*>(names[i]);
    }
    XInternAtoms(display, mutable_names.data(), static_cast<int>(names.size()), False, atoms.data());
    Atoms result;
    result.net_client_list = atoms[0];
    result.net_wm_name = atoms[1];
    result.utf8_string = atoms[2];
    result.net_active_window = atoms[3];
    result.net_wm_state = atoms[4];
    result.net_wm_state_hidden = atoms[5];
    result.net_wm_state_maximized_vert = atoms[6];
    result.net_wm_state_maximized_horz = atoms[7];
    result.net_supporting_wm_check = atoms[8];
    result.wm_state = atoms[9];
    result.wm_change_state = atoms[10];
    result.net_wm_pid = atoms[11];
    return result;
}

} // namespace gemsight::platform::x11
