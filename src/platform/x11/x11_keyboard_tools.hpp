// Keyboard tools for tests under a real X server: synthesised key presses (XTest), the NumLock state,
// and key grabs held by a client other than the one under test.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace gemsight::platform::x11 {

// One connection of its own per object; every call is synchronous with the server.
class XTestKeyboard {
public:
    // `display_name` as for XOpenDisplay; empty means $DISPLAY. Throws std::runtime_error when the
    // display cannot be opened or lacks the XTest extension.
    explicit XTestKeyboard(const std::string& display_name = {});
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    // Presses and releases a key text ("]", "alt+delete"), holding its modifiers around it.
    // Throws std::invalid_argument for a key text the keyboard cannot type.
    void press(const std::string& key_text);
    // The two halves of press(): between them the key is held down, and the server repeats it.
    void hold(const std::string& key_text);
    void release(const std::string& key_text);
    // The server's auto-repeat delay and interval in milliseconds; returns the previous pair.
    std::pair<unsigned int, unsigned int> set_auto_repeat_rate(unsigned int delay_ms,
                                                               unsigned int interval_ms);
    void set_num_lock(bool on);
    [[nodiscard]] bool num_lock_on();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Grabs keys the way another program would, on its own connection, with every lock variant.
class ForeignKeyGrabber {
public:
    explicit ForeignKeyGrabber(const std::string& display_name = {});
    ~ForeignKeyGrabber();
    ForeignKeyGrabber(const ForeignKeyGrabber&) = delete;
    ForeignKeyGrabber& operator=(const ForeignKeyGrabber&) = delete;

    // False when another client holds the key.
    bool grab(const std::string& key_text);
    void release_all();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gemsight::platform::x11
