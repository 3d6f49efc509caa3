// Reading window properties: lists of 32-bit values, UTF-8 titles and the legacy WM_NAME.
#pragma once

#include "platform/x11/x11_connection.hpp"

#include <optional>
#include <string>
#include <vector>

namespace gemsight::platform::x11 {

// A property of 32-bit items (WINDOW, ATOM, CARDINAL...), of `type` or of any type when it is 0.
// Nothing when the property is missing or has another shape, or when the request failed (a closed
// window: the connection's ErrorTrap holds the error).
[[nodiscard]] std::optional<std::vector<unsigned long>> read_long_list(_XDisplay* display, XWindowId window,
                                                                       XAtom property, XAtom type = 0);

// An 8-bit property of `type` taken as UTF-8 bytes (_NET_WM_NAME with UTF8_STRING).
[[nodiscard]] std::optional<std::string> read_utf8_property(_XDisplay* display, XWindowId window,
                                                            XAtom property, XAtom type);

// WM_NAME converted to UTF-8 from whatever encoding it carries (STRING, COMPOUND_TEXT, UTF8_STRING).
[[nodiscard]] std::optional<std::string> read_wm_name(_XDisplay* display, XWindowId window);

// _NET_WM_NAME when set, else WM_NAME.
[[nodiscard]] std::optional<std::string> read_title(_XDisplay* display, const Atoms& atoms, XWindowId window);

} // namespace gemsight::platform::x11
