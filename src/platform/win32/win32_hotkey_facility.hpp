// Global hotkeys on Windows: a low-level keyboard hook (WH_KEYBOARD_LL) on a thread of its own.
#pragma once

#include "platform/hotkey_facility.hpp"
#include "platform/win32/key_decoding.hpp"

#include <memory>
#include <string>

namespace gemsight::platform::win32 {

// The hook sees every key the user presses, whatever window has the focus, and passes each one on
// unchanged: a hotkey never swallows its key. The hook runs on a thread with a message loop, and
// because the system waits for the hook before any other program gets the key, it only queues a
// press; handlers run on a second thread of the facility, where they may take their time (an HTTP
// request). Both threads start with the first bind and end at unbind_all(), which unhooks.
class Win32HotkeyFacility final : public HotkeyFacility {
public:
    Win32HotkeyFacility();
    ~Win32HotkeyFacility() override;
    Win32HotkeyFacility(const Win32HotkeyFacility&) = delete;
    Win32HotkeyFacility& operator=(const Win32HotkeyFacility&) = delete;

    bool bind(const std::string& key, core::HotkeyHandler handler) override;
    void unbind_all() override;

private:
    class Running;
    std::unique_ptr<Running> running_;
    std::unique_ptr<Running> retired_; // stopped from one of its own handlers, not yet joined
};

// What the keyboard layout of the calling thread types a character with (VkKeyScanW).
[[nodiscard]] std::optional<Win32Key> system_layout_character_key(char character);

} // namespace gemsight::platform::win32
