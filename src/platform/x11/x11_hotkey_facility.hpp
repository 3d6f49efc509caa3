// Global hotkeys on X11: XGrabKey on the root window, read on a thread with its own connection.
#pragma once

#include "platform/hotkey_facility.hpp"

#include <memory>
#include <string>

namespace gemsight::platform::x11 {

// Every X call happens on the facility's event thread, which owns the connection: bind() and
// unbind_all() hand their work to it and wait for the verdict, so the connection needs no locking.
// The thread starts with the first bind and ends, with its connection, at unbind_all(). The facility
// must not be destroyed by one of its own handlers.
class X11HotkeyFacility final : public HotkeyFacility {
public:
    // `display_name` as for XOpenDisplay; empty means $DISPLAY.
    explicit X11HotkeyFacility(std::string display_name = {});
    ~X11HotkeyFacility() override;
    X11HotkeyFacility(const X11HotkeyFacility&) = delete;
    X11HotkeyFacility& operator=(const X11HotkeyFacility&) = delete;

    bool bind(const std::string& key, core::HotkeyHandler handler) override;
    void unbind_all() override;

private:
    class EventThread;
    std::string display_name_;
    std::unique_ptr<EventThread> event_thread_;
    std::unique_ptr<EventThread> retired_thread_; // stopped from its own handler, not yet joined
};

} // namespace gemsight::platform::x11
