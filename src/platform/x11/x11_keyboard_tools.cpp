// Keyboard tools for tests under a real X server: synthesised key presses (XTest), the NumLock state,
// and key grabs held by a client other than the one under test.
#include "platform/x11/x11_keyboard_tools.hpp"

#include "platform/x11/x11_connection_loss.hpp"
#include "platform/x11/x11_key_grab.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace gemsight::platform::x11 {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr open_display(const std::string& display_name) {
    DisplayPtr display(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str()));
    if (!display) {
        throw std::runtime_error(std::string("cannot open X display ") +
                                 XDisplayName(display_name.empty() ? nullptr : display_name.c_str()));
    }
    // A test may end the server under these tools: the connection is then lost without ending the test.
    watch_connection_loss(display.get());
    return display;
}

X11Key resolve(Display* display, const std::string& key_text) {
    const auto combination = parse_key_combination(key_text);
    if (!combination) {
        throw std::invalid_argument("not a key combination: " + key_text);
    }
    const X11KeyLookup lookup = lookup_x11_key(display, *combination);
    if (!lookup.key) {
        throw std::invalid_argument(lookup.error);
    }
    return *lookup.key;
}

} // namespace

struct XTestKeyboard::Impl {
    DisplayPtr display;
};

XTestKeyboard::XTestKeyboard(const std::string& display_name) : impl_(std::make_unique<Impl>()) {
    impl_->display = open_display(display_name);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(impl_->display.get(), &event_base, &error_base, &major, &minor)) {
        throw std::runtime_error("the X server lacks the XTest extension");
    }
}

XTestKeyboard::~XTestKeyboard() = default;

namespace {

// A key that sets each modifier bit of the combination (the first one the modifier map lists that
// types a symbol): Shift_L for Shift, the AltGr key for the level-three modifier of a layout.
std::vector<KeyCode> modifier_keycodes(Display* display, const X11Key& key) {
    std::unique_ptr<XModifierKeymap, decltype(&XFreeModifiermap)> map(XGetModifierMapping(display),
                                                                      &XFreeModifiermap);
    std::vector<KeyCode> held;
    if (!map) {
        return held;
    }
    for (int modifier = 0; modifier < 8; ++modifier) {
        if ((key.modifiers & (1U << static_cast<unsigned int>(modifier))) == 0) {
            continue;
        }
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode != 0 && XkbKeycodeToKeysym(display, keycode, 0, 0) != NoSymbol) {
                held.push_back(keycode);
                break;
            }
        }
    }
    return held;
}

} // namespace

void XTestKeyboard::press(const std::string& key_text) {
    hold(key_text);
    release(key_text);
}

void XTestKeyboard::hold(const std::string& key_text) {
    Display* display = impl_->display.get();
    const X11Key key = resolve(display, key_text);
    for (const KeyCode modifier : modifier_keycodes(display, key)) {
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    }
    XTestFakeKeyEvent(display, key.keycode, True, CurrentTime);
    XSync(display, False);
}

void XTestKeyboard::release(const std::string& key_text) {
    Display* display = impl_->display.get();
    const X11Key key = resolve(display, key_text);
    XTestFakeKeyEvent(display, key.keycode, False, CurrentTime);
    const std::vector<KeyCode> held = modifier_keycodes(display, key);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    }
    XSync(display, False);
}

std::pair<unsigned int, unsigned int> XTestKeyboard::set_auto_repeat_rate(unsigned int delay_ms,
                                                                          unsigned int interval_ms) {
    Display* display = impl_->display.get();
    unsigned int old_delay = 0;
    unsigned int old_interval = 0;
    if (XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &old_delay, &old_interval) == False ||
        XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay_ms, interval_ms) == False) {
        throw std::runtime_error("the X server does not let its auto-repeat rate be set");
    }
    XSync(display, False);
    return {old_delay, old_interval};
}

void XTestKeyboard::set_num_lock(bool on) {
    Display* display = impl_->display.get();
    const unsigned int mask = num_lock_mask(display);
    if (mask == 0) {
        throw std::runtime_error("the keyboard has no NumLock modifier");
    }
    XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(display, False);
}

bool XTestKeyboard::num_lock_on() {
    Display* display = impl_->display.get();
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return (state.locked_mods & num_lock_mask(display)) != 0;
}

struct ForeignKeyGrabber::Impl {
    DisplayPtr display;
    std::vector<unsigned int> variants;
    std::vector<X11Key> grabbed;
};

ForeignKeyGrabber::ForeignKeyGrabber(const std::string& display_name) : impl_(std::make_unique<Impl>()) {
    impl_->display = open_display(display_name);
    impl_->variants = lock_variants(impl_->display.get());
}

ForeignKeyGrabber::~ForeignKeyGrabber() {
    release_all();
}

bool ForeignKeyGrabber::grab(const std::string& key_text) {
    const X11Key key = resolve(impl_->display.get(), key_text);
    if (grab_key_variants(impl_->display.get(), key, impl_->variants) != 0) {
        return false;
    }
    impl_->grabbed.push_back(key);
    return true;
}

void ForeignKeyGrabber::release_all() {
    for (const X11Key& key : impl_->grabbed) {
        ungrab_key_variants(impl_->display.get(), key, impl_->variants);
    }
    impl_->grabbed.clear();
}

} // namespace gemsight::platform::x11
