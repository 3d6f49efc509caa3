// The global hotkeys, bound for as long as the server runs: entering the scope binds them, leaving
// it closes the shared client and unbinds them.
#pragma once

#include "config/server_config.hpp"
#include "hotkeys/hotkey_client.hpp"
#include "platform/hotkey_facility.hpp"

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

namespace gemsight::hotkeys {

struct HotkeyBindingEntry {
    std::string_view key;
    void (*handler)(const std::string& key);
    bool dev_mode_only;
};

// The hotkeys in the order they are bound.
[[nodiscard]] const std::vector<HotkeyBindingEntry>& hotkey_table();

class HotkeyBinding {
public:
    // Binds "[", "]", "\" and "alt+delete", and "=" in development mode, each wrapped by
    // hotkey_handler(); then makes the shared client, so the first key press need not.
    HotkeyBinding(const config::ServerConfig& config, std::shared_ptr<platform::HotkeyFacility> facility,
                  std::chrono::milliseconds client_timeout = HOTKEY_CLIENT_TIMEOUT);
    // Leaves the scope: closes the shared client, then unbinds every key.
    ~HotkeyBinding();
    HotkeyBinding(const HotkeyBinding&) = delete;
    HotkeyBinding& operator=(const HotkeyBinding&) = delete;

private:
    std::shared_ptr<platform::HotkeyFacility> facility_;
    std::shared_ptr<HotkeyClient> client_;
};

// The scope with this build's native key facility.
[[nodiscard]] std::unique_ptr<HotkeyBinding> bind_hotkeys(const config::ServerConfig& config);

} // namespace gemsight::hotkeys
