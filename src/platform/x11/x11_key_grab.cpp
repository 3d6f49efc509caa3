// Xlib helpers for key grabs, shared by the hotkey facility and the keyboard test tools.
#include "platform/x11/x11_key_grab.hpp"

#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_key_levels.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace gemsight::platform::x11 {

namespace {

std::string lower(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Key names written as the character they type, and the friendlier names of keys X calls otherwise.
const std::map<std::string, KeySym>& named_keys() {
    static const std::map<std::string, KeySym> keys = {
        {"[", XK_bracketleft},
        {"]", XK_bracketright},
        {"\\", XK_backslash},
        {"=", XK_equal},
        {"-", XK_minus},
        {";", XK_semicolon},
        {"'", XK_apostrophe},
        {",", XK_comma},
        {".", XK_period},
        {"/", XK_slash},
        {"`", XK_grave},
        {"+", XK_plus},
        {" ", XK_space},
        {"space", XK_space},
        {"delete", XK_Delete},
        {"del", XK_Delete},
        {"insert", XK_Insert},
        {"home", XK_Home},
        {"end", XK_End},
        {"page up", XK_Prior},
        {"pageup", XK_Prior},
        {"page down", XK_Next},
        {"pagedown", XK_Next},
        {"esc", XK_Escape},
        {"escape", XK_Escape},
        {"enter", XK_Return},
        {"return", XK_Return},
        {"tab", XK_Tab},
        {"backspace", XK_BackSpace},
        {"up", XK_Up},
        {"down", XK_Down},
        {"left", XK_Left},
        {"right", XK_Right},
        {"print screen", XK_Print},
        {"pause", XK_Pause},
    };
    return keys;
}

unsigned int mask_of_keysym(Display* display, KeySym keysym) {
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        return 0;
    }
    std::unique_ptr<XModifierKeymap, decltype(&XFreeModifiermap)> map(XGetModifierMapping(display),
                                                                      &XFreeModifiermap);
    if (!map) {
        return 0;
    }
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == keycode) {
                return 1U << static_cast<unsigned int>(modifier);
            }
        }
    }
    return 0;
}

} // namespace

KeySym keysym_for_key_name(const std::string& name) {
    const auto& keys = named_keys();
    if (const auto found = keys.find(lower(name)); found != keys.end()) {
        return found->second;
    }
    if (name.size() == 1) {
        // Letters and digits: the key sym of the unshifted character.
        return XStringToKeysym(lower(name).c_str());
    }
    // X's own names ("Delete", "F5", "KP_Add"), then the same name capitalised ("f5" -> "F5").
    if (const KeySym keysym = XStringToKeysym(name.c_str()); keysym != NoSymbol) {
        return keysym;
    }
    std::string capitalised = lower(name);
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    return XStringToKeysym(capitalised.c_str());
}

X11KeyLookup lookup_x11_key(Display* display, const KeyCombination& combination) {
    const KeySym keysym = keysym_for_key_name(combination.key);
    if (keysym == NoSymbol) {
        return {std::nullopt, "unknown key name \"" + combination.key + "\""};
    }
    // The key that types the symbol in the current layout, with the modifiers of its level: a grab of
    // any key that merely carries the symbol somewhere would take a key the player types.
    const auto level = find_key_level(display, keysym, lock_bits(display));
    if (!level) {
        return {std::nullopt, "the keyboard's current layout has no key \"" + combination.key + "\""};
    }
    X11Key key{.keycode = level->keycode};
    key.modifiers = level->modifiers | (combination.shift ? ShiftMask : 0U) |
                    (combination.ctrl ? ControlMask : 0U) | (combination.alt ? Mod1Mask : 0U) |
                    (combination.super ? Mod4Mask : 0U);
    return {key, {}};
}

unsigned int num_lock_mask(Display* display) {
    return mask_of_keysym(display, XK_Num_Lock);
}

unsigned int lock_bits(Display* display) {
    return LockMask | num_lock_mask(display) | mask_of_keysym(display, XK_Scroll_Lock);
}

std::vector<unsigned int> lock_variants(Display* display) {
    const unsigned int locks[] = {LockMask, num_lock_mask(display), mask_of_keysym(display, XK_Scroll_Lock)};
    std::vector<unsigned int> variants{0};
    for (const unsigned int lock : locks) {
        if (lock == 0 || std::find(variants.begin(), variants.end(), lock) != variants.end()) {
            continue;
        }
        const std::size_t count = variants.size();
        for (std::size_t i = 0; i < count; ++i) {
            variants.push_back(variants[i] | lock);
        }
    }
    return variants;
}

int grab_key_variants(Display* display, const X11Key& key, const std::vector<unsigned int>& variants) {
    const Window root = DefaultRootWindow(display);
    int error = 0;
    {
        // The process-wide error handler records this connection's errors while the trap lives, so a
        // key another client holds is a verdict here, not an exit.
        ErrorTrap trap(display);
        for (const unsigned int variant : variants) {
            XGrabKey(display, key.keycode, key.modifiers | variant, root, False, GrabModeAsync,
                     GrabModeAsync);
        }
        if (const auto record = trap.sync()) {
            error = record->error_code;
        }
    }
    if (error != 0) {
        ungrab_key_variants(display, key, variants);
    }
    return error;
}

void ungrab_key_variants(Display* display, const X11Key& key, const std::vector<unsigned int>& variants) {
    const Window root = DefaultRootWindow(display);
    for (const unsigned int variant : variants) {
        XUngrabKey(display, key.keycode, key.modifiers | variant, root);
    }
    XSync(display, False);
}

std::string x11_error_text(Display* display, int error_code) {
    char text[256] = {};
    XGetErrorText(display, error_code, text, sizeof(text));
    return text;
}

} // namespace gemsight::platform::x11
