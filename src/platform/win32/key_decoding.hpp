// What a low-level keyboard hook needs to recognise hotkeys: key texts to Windows virtual keys, and
// the hook's raw events to presses of a key with the modifiers held at that moment.
#pragma once

#include "platform/key_combination.hpp"

#include <array>
#include <functional>
#include <optional>

namespace gemsight::platform::win32 {

// Windows virtual-key codes (WinUser.h), spelled out so the decoding builds and is tested anywhere.
namespace virtual_key {
inline constexpr unsigned backspace = 0x08;
inline constexpr unsigned tab = 0x09;
inline constexpr unsigned enter = 0x0D;
inline constexpr unsigned shift = 0x10;
inline constexpr unsigned control = 0x11;
inline constexpr unsigned alt = 0x12; // VK_MENU
inline constexpr unsigned pause = 0x13;
inline constexpr unsigned escape = 0x1B;
inline constexpr unsigned space = 0x20;
inline constexpr unsigned page_up = 0x21;
inline constexpr unsigned page_down = 0x22;
inline constexpr unsigned end = 0x23;
inline constexpr unsigned home = 0x24;
inline constexpr unsigned left = 0x25;
inline constexpr unsigned up = 0x26;
inline constexpr unsigned right = 0x27;
inline constexpr unsigned down = 0x28;
inline constexpr unsigned print_screen = 0x2C;
inline constexpr unsigned insert = 0x2D;
inline constexpr unsigned delete_key = 0x2E;
inline constexpr unsigned digit_0 = 0x30;
inline constexpr unsigned letter_a = 0x41;
inline constexpr unsigned left_win = 0x5B;
inline constexpr unsigned right_win = 0x5C;
inline constexpr unsigned f1 = 0x70;
inline constexpr unsigned left_shift = 0xA0;
inline constexpr unsigned right_shift = 0xA1;
inline constexpr unsigned left_control = 0xA2;
inline constexpr unsigned right_control = 0xA3;
inline constexpr unsigned left_alt = 0xA4;
inline constexpr unsigned right_alt = 0xA5;
inline constexpr unsigned oem_1 = 0xBA;      // ";:" on a US keyboard
inline constexpr unsigned oem_plus = 0xBB;   // "=+"
inline constexpr unsigned oem_comma = 0xBC;  // ",<"
inline constexpr unsigned oem_minus = 0xBD;  // "-_"
inline constexpr unsigned oem_period = 0xBE; // ".>"
inline constexpr unsigned oem_2 = 0xBF;      // "/?"
inline constexpr unsigned oem_3 = 0xC0;      // "`~"
inline constexpr unsigned oem_4 = 0xDB;      // "[{"
inline constexpr unsigned oem_5 = 0xDC;      // "\|"
inline constexpr unsigned oem_6 = 0xDD;      // "]}"
inline constexpr unsigned oem_7 = 0xDE;      // "'\""
} // namespace virtual_key

struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool win = false;

    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// A key as the hook sees it pressed: its virtual key and the modifiers held with it.
struct Win32Key {
    unsigned virtual_key = 0;
    Modifiers modifiers;

    friend bool operator==(const Win32Key&, const Win32Key&) = default;
};

// The virtual key and the modifiers that type a character on the keyboard layout in use (what
// VkKeyScanW answers), or nothing when the layout has no key for it.
using CharacterKeyLookup = std::function<std::optional<Win32Key>(char character)>;

// The US layout's answer for printable ASCII characters.
[[nodiscard]] std::optional<Win32Key> us_layout_character_key(char character);

// The key a combination names: named keys ("delete", "F5", "space"; case ignored) from a fixed
// table, single characters through `lookup`, with the combination's modifiers added to the ones
// the layout needs for the character. Nothing for a name with no key on this system.
[[nodiscard]] std::optional<Win32Key> win32_key_for(const KeyCombination& combination,
                                                    const CharacterKeyLookup& lookup);

enum class KeyTransition { press, release };

// One event of a WH_KEYBOARD_LL hook: the virtual key, whether it went down (WM_KEYDOWN,
// WM_SYSKEYDOWN) or up, and the hook's LLKHF_ALTDOWN flag.
struct LowLevelKeyEvent {
    unsigned virtual_key = 0;
    KeyTransition transition = KeyTransition::press;
    bool alt_flag = false;
};

// Follows the keys held across a hook's events so that each event can be read as "this key was
// just pressed with these modifiers". Modifier keys themselves never count as presses, and a key
// held down (the keyboard's auto-repeat) counts once, at its first event.
class KeyPressDecoder {
public:
    [[nodiscard]] std::optional<Win32Key> feed(const LowLevelKeyEvent& event);
    // Lets go of every key held here that `is_down` says is up: a release the hook never saw.
    void forget_released(const std::function<bool(unsigned virtual_key)>& is_down);

private:
    [[nodiscard]] Modifiers held_modifiers(bool alt_flag) const;
    std::array<bool, 256> held_{};
};

// Whether the virtual key is Shift, Ctrl, Alt or Windows, either side or side-neutral.
[[nodiscard]] bool is_modifier_key(unsigned virtual_key);

} // namespace gemsight::platform::win32
