// Native desktop of an X11 build: the X server named by DISPLAY, or the headless desktop without one.
#include "platform/native_desktop.hpp"

#include "platform/null/null_desktop.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace gemsight::platform {

std::shared_ptr<Desktop> create_native_desktop() {
    if (auto desktop = x11::X11Desktop::open()) {
        return desktop;
    }
    return std::make_shared<NullDesktop>();
}

} // namespace gemsight::platform
