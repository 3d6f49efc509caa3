// A hotkey facility for headless runs: keys are accepted and never fire.
#pragma once

#include "platform/hotkey_facility.hpp"

namespace gemsight::platform {

class NullHotkeyFacility final : public HotkeyFacility {
public:
    bool bind(const std::string& key, core::HotkeyHandler handler) override;
    void unbind_all() override {}
};

} // namespace gemsight::platform
