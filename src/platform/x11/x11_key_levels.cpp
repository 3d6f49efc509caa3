// Finding the key and level of a key symbol in the keyboard's current layout, through the keyboard
// extension's key types.
#include "platform/x11/x11_key_levels.hpp"

#include <X11/XKBlib.h>

#include <bit>
#include <memory>

namespace gemsight::platform::x11 {

namespace {

struct KeyboardFree {
    void operator()(XkbDescPtr keyboard) const { XkbFreeKeyboard(keyboard, 0, True); }
};
using KeyboardPtr = std::unique_ptr<XkbDescRec, KeyboardFree>;

// The group a key shows while `group` is active: a key with fewer groups wraps, clamps or redirects
// as its group info says.
int effective_group(XkbDescPtr keyboard, KeyCode keycode, int group) {
    const int groups = XkbKeyNumGroups(keyboard, keycode);
    if (group < groups) {
        return group;
    }
    const unsigned char info = XkbKeyGroupInfo(keyboard, keycode);
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbRedirectIntoRange: {
        const int target = XkbOutOfRangeGroupNumber(info);
        return target < groups ? target : 0;
    }
    case XkbClampIntoRange:
        return groups - 1;
    default:
        return group % groups;
    }
}

// The real modifiers that select `level` of a key type, the fewest that do; nothing when only a
// lock modifier reaches it.
std::optional<unsigned int> level_modifiers(const XkbKeyTypeRec& type, int level, unsigned int lock_bits) {
    if (level == 0) {
        return 0U;
    }
    std::optional<unsigned int> best;
    for (int i = 0; i < type.map_count; ++i) {
        const XkbKTMapEntryRec& entry = type.map[i];
        const unsigned int mask = entry.mods.mask;
        if (entry.active == 0 || entry.level != level || mask == 0 || (mask & lock_bits) != 0) {
            continue;
        }
        if (!best || std::popcount(mask) < std::popcount(*best)) {
            best = mask;
        }
    }
    return best;
}

} // namespace

int active_group(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return 0;
    }
    return state.group;
}

std::optional<KeyLevel> find_key_level(Display* display, KeySym keysym, unsigned int lock_bits) {
    const KeyboardPtr keyboard(XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd));
    if (!keyboard) {
        // No keyboard extension: the core map's first key with the symbol, as the server reports it.
        const KeyCode keycode = XKeysymToKeycode(display, keysym);
        return keycode == 0 ? std::nullopt : std::optional<KeyLevel>(KeyLevel{keycode, 0});
    }
    const int group = active_group(display);
    std::optional<KeyLevel> best;
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
        const auto keycode = static_cast<KeyCode>(code);
        if (XkbKeyNumGroups(keyboard.get(), keycode) == 0) {
            continue;
        }
        const int key_group = effective_group(keyboard.get(), keycode, group);
        const XkbKeyTypeRec* type = XkbKeyKeyType(keyboard.get(), keycode, key_group);
        for (int level = 0; level < type->num_levels; ++level) {
            if (XkbKeySymEntry(keyboard.get(), keycode, level, key_group) != keysym) {
                continue;
            }
            const auto modifiers = level_modifiers(*type, level, lock_bits);
            if (modifiers && (!best || std::popcount(*modifiers) < std::popcount(best->modifiers))) {
                best = KeyLevel{keycode, *modifiers};
            }
        }
    }
    return best;
}

} // namespace gemsight::platform::x11
