// Native hotkeys of a Windows build: the low-level keyboard hook.
#include "platform/native_hotkey_facility.hpp"

#include "platform/win32/win32_hotkey_facility.hpp"

namespace gemsight::platform {

std::shared_ptr<HotkeyFacility> create_native_hotkey_facility() {
    return std::make_shared<win32::Win32HotkeyFacility>();
}

} // namespace gemsight::platform
