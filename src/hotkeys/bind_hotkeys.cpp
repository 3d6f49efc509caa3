// The global hotkeys, bound for as long as the server runs.
#include "hotkeys/bind_hotkeys.hpp"

#include "hotkeys/handlers.hpp"
#include "hotkeys/hotkey_handler.hpp"
#include "logging/logger.hpp"
#include "platform/native_hotkey_facility.hpp"

#include <string>

namespace gemsight::hotkeys {

const std::vector<HotkeyBindingEntry>& hotkey_table() {
    static const std::vector<HotkeyBindingEntry> table = {
        {"[", &handle_keyboard_single_recognition, false},
        {"]", &handle_keyboard_auto_click, false},
        {"\\", &handle_keyboard_delivery_claim, false},
        {"alt+delete", &handle_keyboard_on_exit, false},
        {"=", &temp_handle_keyboard_save_screenshot_for_debug, true},
    };
    return table;
}

HotkeyBinding::HotkeyBinding(const config::ServerConfig& config,
                             std::shared_ptr<platform::HotkeyFacility> facility,
                             std::chrono::milliseconds client_timeout)
    : facility_(std::move(facility)) {
    const auto& log = logging::logger();
    try {
        for (const HotkeyBindingEntry& entry : hotkey_table()) {
            if (entry.dev_mode_only) {
                if (!config.dev_mode) {
                    continue;
                }
                log.debug("开发模式下，启用截图调试热键 `{}`", entry.key);
            }
            // A key another program holds is a warning from the facility; the others still bind.
            (void)facility_->bind(std::string(entry.key), hotkey_handler(entry.handler));
        }
    } catch (...) {
        facility_->unbind_all();
        throw;
    }
    log.info("全局热键已注册");
    client_ = create_shared_hotkey_client(config, client_timeout);
}

HotkeyBinding::~HotkeyBinding() {
    client_->close();
    facility_->unbind_all();
    logging::logger().info("全局热键已注销");
}

std::unique_ptr<HotkeyBinding> bind_hotkeys(const config::ServerConfig& config) {
    return std::make_unique<HotkeyBinding>(config, platform::create_native_hotkey_facility());
}

} // namespace gemsight::hotkeys
