// Global hotkeys: bind a key text to a handler that fires whatever window has the focus.
#pragma once

#include "core/interfaces.hpp"

#include <string>
#include <string_view>

namespace gemsight::platform {

// Logged at WARNING, with the key, when another program holds a key that is asked for.
inline constexpr std::string_view KEY_TAKEN_WARNING = "热键 \"{}\" 已被其他程序占用，无法注册";

class HotkeyFacility {
public:
    virtual ~HotkeyFacility() = default;

    // Binds `key` ("]", "alt+delete"): each press runs `handler(key)` on a thread of the facility,
    // never on the caller's. A key that cannot be bound is logged at WARNING, naming it, and false is
    // returned; keys bound before stay bound.
    virtual bool bind(const std::string& key, core::HotkeyHandler handler) = 0;
    // Removes every key this facility bound. A handler already running may still finish.
    virtual void unbind_all() = 0;
};

} // namespace gemsight::platform
