// A desktop with no windows and no screen, for headless runs: lookups find nothing.
#pragma once

#include "platform/desktop.hpp"

namespace gemsight::platform {

class NullDesktop final : public Desktop {
public:
    [[nodiscard]] std::vector<WindowInfo> list_windows() override { return {}; }
    [[nodiscard]] WindowHandle find_window(const std::string&) override { return 0; }
    [[nodiscard]] std::vector<WindowHandle> enum_windows() override { return {}; }
    [[nodiscard]] std::string get_window_text(WindowHandle window) override;
    [[nodiscard]] bool is_window(WindowHandle) override { return false; }
    [[nodiscard]] std::optional<std::uint64_t> window_process_id(WindowHandle) override {
        return std::nullopt;
    }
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
    // Input goes nowhere: there is nothing to receive it.
    void move_pointer(core::Point) override {}
    void left_press(core::Point) override {}
    void left_release(core::Point) override {}
    void left_click(core::Point) override {}
    [[nodiscard]] std::optional<core::Point> pointer_position() override { return std::nullopt; }
    [[nodiscard]] std::vector<core::Region> screen_regions() override { return {}; }
    [[nodiscard]] Clock& clock() override { return system_clock(); }
};

} // namespace gemsight::platform
