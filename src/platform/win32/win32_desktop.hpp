// The Windows desktop: top-level windows through EnumWindows and friends, GDI capture of screen
// rectangles and SendInput mouse input, all in physical screen pixels.
#pragma once

#include "platform/desktop.hpp"
#include "platform/win32/absolute_pointer.hpp"

#include <string>
#include <vector>

namespace gemsight::platform::win32 {

// Stateless apart from nothing at all: every call asks the system afresh, so any thread may use it.
class Win32Desktop final : public Desktop {
public:
    [[nodiscard]] std::vector<WindowInfo> list_windows() override;
    [[nodiscard]] WindowHandle find_window(const std::string& title) override;
    [[nodiscard]] std::vector<WindowHandle> enum_windows() override;
    [[nodiscard]] std::string get_window_text(WindowHandle window) override;
    [[nodiscard]] bool is_window(WindowHandle window) override;
    [[nodiscard]] std::optional<std::uint64_t> window_process_id(WindowHandle window) override;
    [[nodiscard]] bool is_foreground(WindowHandle window) override;
    [[nodiscard]] bool is_minimized(WindowHandle window) override;
    [[nodiscard]] bool is_maximized(WindowHandle window) override;
    [[nodiscard]] bool is_visible(WindowHandle window) override;
    void restore(WindowHandle window) override;
    void show(WindowHandle window) override;
    void set_foreground(WindowHandle window) override;
    [[nodiscard]] ClientRect get_client_rect(WindowHandle window) override;
    [[nodiscard]] core::Point client_to_screen(WindowHandle window, core::Point client_point) override;
    [[nodiscard]] ScreenBitmap capture_screen(const core::Region& screen_region) override;
    void move_pointer(core::Point screen_point) override;
    void left_press(core::Point screen_point) override;
    void left_release(core::Point screen_point) override;
    void left_click(core::Point screen_point) override;
    [[nodiscard]] std::optional<core::Point> pointer_position() override;
    // The virtual screen (the bounding rectangle of all monitors): Windows holds input inside it.
    [[nodiscard]] std::vector<core::Region> screen_regions() override;
    [[nodiscard]] Clock& clock() override { return system_clock(); }

    // The bounding rectangle of all monitors, as absolute pointer positions are measured over it.
    [[nodiscard]] static VirtualScreen virtual_screen();
};

// Asks the system for physical pixels everywhere (per-monitor DPI awareness, version 2, where the
// system has it), so client rectangles, captures and pointer positions agree on scaled displays.
// The application manifest declares the same; this covers programs started without it. Harmless
// when the awareness is already set.
void declare_per_monitor_dpi_awareness();

} // namespace gemsight::platform::win32
