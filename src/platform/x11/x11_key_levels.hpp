// Where a key symbol sits on the keyboard's current layout: the key that types it in the active group
// and the modifiers of the level it is on ("]" is AltGr+9 on a German keyboard, not plain 9).
// Only files of this folder include it.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace gemsight::platform::x11 {

struct KeyLevel {
    KeyCode keycode = 0;
    unsigned int modifiers = 0; // the real modifiers that select the level (ShiftMask, Mod5Mask for AltGr)
};

// The key and level that type `keysym` in the keyboard's active group, preferring the level with the
// fewest modifiers and then the lowest key code. Levels reached only through a lock modifier
// (`lock_bits`: CapsLock, NumLock, ScrollLock) do not count, since a grab ignores locks. Nothing when
// the active group has no such key, or the server lacks the keyboard extension and the core map has
// none either.
[[nodiscard]] std::optional<KeyLevel> find_key_level(Display* display, KeySym keysym, unsigned int lock_bits);

// The keyboard's active group (0 for a single layout).
[[nodiscard]] int active_group(Display* display);

} // namespace gemsight::platform::x11
