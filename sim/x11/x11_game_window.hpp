// The game's top-level X11 window: titled, of one client size at a time (the game may change it),
// undecorated when a frame would not fit the screen. It shows rendered frames and reports the pointer input
// it receives.
#pragma once

#include "core/point.hpp"

#include <opencv2/core/mat.hpp>

#include <memory>
#include <optional>
#include <string>

namespace gemsight::sim::x11 {

enum class WindowEventKind { press, release, move, expose, close };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::expose;
    core::Point client; // pointer position for press, release and move
};

class X11GameWindow {
public:
    // Connects to $DISPLAY, creates and maps the window and waits until it is viewable. Throws
    // std::runtime_error when there is no display or the client area does not fit the screen.
    X11GameWindow(core::Size client_size, const std::string& title);
    ~X11GameWindow();
    X11GameWindow(const X11GameWindow&) = delete;
    X11GameWindow& operator=(const X11GameWindow&) = delete;

    [[nodiscard]] core::Size client_size() const { return client_size_; }
    // The connection's descriptor, readable when events may be waiting.
    [[nodiscard]] int connection_fd() const;
    // The next event already received, without blocking; left-button input only.
    [[nodiscard]] std::optional<WindowEvent> poll_event();
    // Whether events already sit in the client-side queue (read there by a round trip such as the
    // one after a frame), where waiting on connection_fd() would not see them.
    [[nodiscard]] bool has_queued_events() const;
    // The game changes its client area to `client_size` (frames must have the new size from now on).
    // Throws std::runtime_error when it does not fit the screen.
    void resize(core::Size client_size);
    // Shows an 8-bit BGR frame of the client size and waits until the server has drawn it.
    void present(const cv::Mat& bgr);
    // The native window id, for diagnostics.
    [[nodiscard]] unsigned long id() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    core::Size client_size_;
};

} // namespace gemsight::sim::x11
