// The hotkey backend this build was configured with (X11, or none for a headless build).
#pragma once

#include "platform/hotkey_facility.hpp"

#include <memory>

namespace gemsight::platform {

// Never fails: without a desktop to grab keys from, the facility binds nothing and says so.
std::shared_ptr<HotkeyFacility> create_native_hotkey_facility();

} // namespace gemsight::platform
