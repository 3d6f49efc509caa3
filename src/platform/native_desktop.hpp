// The desktop backend this build was configured with (X11, Win32, or headless).
#pragma once

#include "platform/desktop.hpp"

#include <memory>

namespace gemsight::platform {

// Connects to the system's desktop; the headless build returns a desktop with no windows.
std::shared_ptr<Desktop> create_native_desktop();

} // namespace gemsight::platform
