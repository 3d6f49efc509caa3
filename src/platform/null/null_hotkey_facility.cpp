// A hotkey facility for headless runs: keys are accepted and never fire.
#include "platform/null/null_hotkey_facility.hpp"

#include "logging/logger.hpp"

namespace gemsight::platform {

bool NullHotkeyFacility::bind(const std::string& key, core::HotkeyHandler /*handler*/) {
    logging::logger().debug("No desktop to grab keys from: hotkey \"{}\" will not fire", key);
    return true;
}

} // namespace gemsight::platform
