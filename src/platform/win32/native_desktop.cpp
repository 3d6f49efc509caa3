// Native desktop of a Windows build: the Win32 desktop, in physical pixels.
#include "platform/native_desktop.hpp"

#include "platform/win32/win32_desktop.hpp"

namespace gemsight::platform {

std::shared_ptr<Desktop> create_native_desktop() {
    win32::declare_per_monitor_dpi_awareness();
    return std::make_shared<win32::Win32Desktop>();
}

} // namespace gemsight::platform
