// Native hotkeys of a headless build: the null facility.
#include "platform/native_hotkey_facility.hpp"
#include "platform/null/null_hotkey_facility.hpp"

namespace gemsight::platform {

std::shared_ptr<HotkeyFacility> create_native_hotkey_facility() {
    return std::make_shared<NullHotkeyFacility>();
}

} // namespace gemsight::platform
