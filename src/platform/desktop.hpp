// The operating-system seam of the window layer: top-level windows, screen capture and mouse input.
#pragma once

#include "core/point.hpp"
#include "platform/clock.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::platform {

// A native top-level window handle; 0 means "no window".
using WindowHandle = std::uint64_t;

// A failed operating-system call (for example on a window that has closed); carries the system's text.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a window call reports, as a PlatformError, for a game window whose thread no longer answers:
// the task ends with it rather than wait for the game for as long as it hangs.
inline constexpr std::string_view GAME_NOT_RESPONDING_MESSAGE = "游戏窗口未响应，停止操作。";

// One top-level window as the enumeration delivers it.
struct WindowInfo {
    WindowHandle handle = 0;
    std::string title;

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// (left, top, right, bottom) of a client area in client coordinates; left and top are normally 0.
struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const ClientRect&, const ClientRect&) = default;
};

// Raw pixels of a screen rectangle laid out like a device-dependent bitmap: `height` rows, each
// width * bytes_per_pixel bytes padded to a multiple of four, pixels in B, G, R(, X) byte order.
struct ScreenBitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 24;
    std::vector<std::uint8_t> bits;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // All top-level windows with their titles, in the system's enumeration order.
    [[nodiscard]] virtual std::vector<WindowInfo> list_windows() = 0;
    // The handle of a top-level window whose title is exactly `title`, or 0.
    [[nodiscard]] virtual WindowHandle find_window(const std::string& title) = 0;
    // Every top-level handle, in enumeration order, and the text of one window.
    [[nodiscard]] virtual std::vector<WindowHandle> enum_windows() = 0;
    [[nodiscard]] virtual std::string get_window_text(WindowHandle window) = 0;
    // Whether the handle still names an existing window; never throws.
    [[nodiscard]] virtual bool is_window(WindowHandle window) = 0;
    // The id of the process that owns the window, where the system tells; never throws.
    [[nodiscard]] virtual std::optional<std::uint64_t> window_process_id(WindowHandle window) = 0;

    [[nodiscard]] virtual bool is_foreground(WindowHandle window) = 0;
    [[nodiscard]] virtual bool is_minimized(WindowHandle window) = 0;
    [[nodiscard]] virtual bool is_maximized(WindowHandle window) = 0;
    [[nodiscard]] virtual bool is_visible(WindowHandle window) = 0;
    // Back to normal size from minimised or maximised.
    virtual void restore(WindowHandle window) = 0;
    virtual void show(WindowHandle window) = 0;
    virtual void set_foreground(WindowHandle window) = 0;

    [[nodiscard]] virtual ClientRect get_client_rect(WindowHandle window) = 0;
    [[nodiscard]] virtual core::Point client_to_screen(WindowHandle window, core::Point client_point) = 0;

    // The pixels on screen inside `screen_region` (whatever covers the window is captured too).
    // The region is non-empty; parts off the screen read as black.
    [[nodiscard]] virtual ScreenBitmap capture_screen(const core::Region& screen_region) = 0;

    // Synthesised left-button input at screen coordinates. A press or a release moves the pointer to
    // its point in the same input, so nothing that moves the pointer in between (the user's hand,
    // another program) can shift where the button goes down or comes up.
    virtual void move_pointer(core::Point screen_point) = 0;
    virtual void left_press(core::Point screen_point) = 0;
    virtual void left_release(core::Point screen_point) = 0;
    // Moves the pointer to the point and clicks there.
    virtual void left_click(core::Point screen_point) = 0;

    // Where the pointer is now, in screen coordinates; nullopt where there is no pointer to ask about.
    [[nodiscard]] virtual std::optional<core::Point> pointer_position() = 0;
    // The screens' rectangles in screen coordinates; a point outside all of them is on no screen.
    // Empty where there is no screen.
    [[nodiscard]] virtual std::vector<core::Region> screen_regions() = 0;

    // The clock every wait of the window layer goes through.
    [[nodiscard]] virtual Clock& clock() = 0;
};

} // namespace gemsight::platform
