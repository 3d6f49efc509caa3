// Xlib helpers for key grabs, shared by the hotkey facility and the keyboard test tools: key text to
// key code and modifiers, the lock-key variants, and grabs whose refusal is reported, not fatal.
// Only files of this folder include it.
#pragma once

#include "platform/key_combination.hpp"

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::platform::x11 {

// A key combination as the X server sees it.
struct X11Key {
    KeyCode keycode = 0;
    // ShiftMask, ControlMask, Mod1Mask (Alt), Mod4Mask (Super), and those the key's level needs
    // (Mod5Mask for AltGr on most layouts).
    unsigned int modifiers = 0;

    friend bool operator==(const X11Key&, const X11Key&) = default;
};

// The key sym for a key name ("]", "delete", "F5", "a"), or NoSymbol.
[[nodiscard]] KeySym keysym_for_key_name(const std::string& name);

// Resolves a combination on this display's keyboard in its current layout and group: the key that
// types the symbol and the modifiers of that level, with the combination's own; the error text says
// why it cannot be pressed.
struct X11KeyLookup {
    std::optional<X11Key> key;
    std::string error;
};
[[nodiscard]] X11KeyLookup lookup_x11_key(Display* display, const KeyCombination& combination);

// The modifier bits of NumLock, CapsLock and ScrollLock on this display (0 for a lock the keyboard
// lacks), and every combination of them: a grab must name each one, or the key fails to fire
// while a lock is on.
[[nodiscard]] unsigned int num_lock_mask(Display* display);
// LockMask with the NumLock and ScrollLock bits.
[[nodiscard]] unsigned int lock_bits(Display* display);
[[nodiscard]] std::vector<unsigned int> lock_variants(Display* display);

// Grabs the key on the root window with every lock variant and waits for the server's verdict.
// Returns the X error code (BadAccess when another client holds the key), or 0 on success. On
// failure no variant stays grabbed.
[[nodiscard]] int grab_key_variants(Display* display, const X11Key& key,
                                    const std::vector<unsigned int>& variants);
void ungrab_key_variants(Display* display, const X11Key& key, const std::vector<unsigned int>& variants);

// The text of an X error code, e.g. "BadAccess (attempt to access private resource denied)".
[[nodiscard]] std::string x11_error_text(Display* display, int error_code);

} // namespace gemsight::platform::x11
