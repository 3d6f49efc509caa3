// Native hotkeys of an X11 build: key grabs on the display, or none when there is no display.
#include "platform/native_hotkey_facility.hpp"

#include "logging/logger.hpp"
#include "platform/null/null_hotkey_facility.hpp"
#include "platform/x11/x11_hotkey_facility.hpp"

#include <X11/Xlib.h>

#include <string>

namespace gemsight::platform {

std::shared_ptr<HotkeyFacility> create_native_hotkey_facility() {
    // A headless start has nothing to grab keys from: say so once instead of once per key.
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        const std::string name = XDisplayName(nullptr);
        logging::logger().warning("Cannot open X display {}: global hotkeys are not available",
                                  name.empty() ? std::string("(DISPLAY is not set)") : "\"" + name + "\"");
        return std::make_shared<NullHotkeyFacility>();
    }
    XCloseDisplay(probe);
    return std::make_shared<x11::X11HotkeyFacility>();
}

} // namespace gemsight::platform
