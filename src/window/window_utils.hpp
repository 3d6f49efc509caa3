// Free functions that find a window by title, measure and capture its client area, and synthesise
// clicks and held-button drags at client coordinates. No state, no cache: every call asks the desktop.
#pragma once

#include "core/interfaces.hpp"
#include "core/point.hpp"
#include "platform/desktop.hpp"
#include "window/click_guard.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gemsight::window {

// One top-level window as the lookup delivered it; a zero handle means it carries none.
struct WindowObject {
    platform::WindowHandle handle = 0;
    std::string title;

    friend bool operator==(const WindowObject&, const WindowObject&) = default;
};

std::ostream& operator<<(std::ostream& os, const WindowObject& window);
std::string to_string(const WindowObject& window);

// The first window, in enumeration order, whose title equals the earliest matching title of `titles`.
std::optional<WindowObject> get_support_window(platform::Desktop& desktop,
                                               const std::vector<std::string>& titles);

// (width, height) of the client area; zero sizes are returned as they are.
core::Size get_client_size(platform::Desktop& desktop, const WindowObject& window);

// Whole client area, or `relative_region` of it (not clipped to the client area), as fresh BGR.
cv::Mat screenshot_window(platform::Desktop& desktop, const WindowObject& window,
                          const std::optional<core::Region>& relative_region = std::nullopt);

// One left click at client coordinates; no wait of its own. A point on no screen is refused
// (core::ClickRefusedError); with a guard, so is a click its checks refuse.
void click_on_window(platform::Desktop& desktop, const WindowObject& window, int relative_x, int relative_y,
                     ClickGuard* guard = nullptr);

// Presses at the start, moves towards the end in steps with a check after each, and always releases.
// `on_step` receives the step index and the pointer's screen coordinates; true stops the drag.
// Refused like a click when the start is on no screen; the guard's checks run before the press and
// before every step, and a refusal mid-drag releases the button where the drag had got to.
core::DragResult progressive_drag_on_window(platform::Desktop& desktop, const WindowObject& window,
                                            int relative_start_x, int relative_start_y, int relative_end_x,
                                            int relative_end_y, int step = 50, double max_drag = 0.0,
                                            const core::DragStepCallback& on_step = {},
                                            ClickGuard* guard = nullptr);

namespace detail {

// Seconds waited around a drag.
inline constexpr double DRAG_PRESS_SETTLE_SECONDS = 0.2;
inline constexpr double DRAG_STEP_SECONDS = 0.05;
inline constexpr double DRAG_RELEASE_SETTLE_SECONDS = 0.5;

// The window's handle: its own, else an exact-title lookup, else the first window whose text
// contains the title; std::runtime_error "Cannot find hwnd of window {window}" otherwise.
platform::WindowHandle get_window_hwnd(platform::Desktop& desktop, const WindowObject& window);

// Client rectangle in screen coordinates: p0 top-left, p1 bottom-right (exclusive).
core::Region get_client_rect(platform::Desktop& desktop, const WindowObject& window);

// Copies a screen rectangle into a fresh three-channel BGR image.
cv::Mat screenshot_by_gdi(platform::Desktop& desktop, const core::Region& scope);

// A device-dependent bitmap (rows padded to four bytes, 3 or 4 bytes per pixel) as fresh BGR.
cv::Mat bitmap_to_bgr(const platform::ScreenBitmap& bitmap);

} // namespace detail

} // namespace gemsight::window
