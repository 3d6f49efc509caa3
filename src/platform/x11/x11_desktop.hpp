// The X11 desktop: top-level windows through the EWMH conventions (or the bare window tree when no
// window manager runs), geometry, MIT-SHM capture and XTest input, on one connection behind a lock.
#pragma once

#include "platform/desktop.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_screen_capture.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::platform::x11 {

class X11Desktop final : public Desktop {
public:
    struct Options {
        std::string display_name; // DISPLAY when empty
        bool use_shared_memory = true;
    };

    // Null when the display cannot be opened.
    [[nodiscard]] static std::shared_ptr<X11Desktop> open(const Options& options);
    [[nodiscard]] static std::shared_ptr<X11Desktop> open() { return open(Options{}); }
    ~X11Desktop() override;

    [[nodiscard]] CaptureMethod capture_method();
    // Whether a window manager that follows the EWMH conventions is running right now.
    [[nodiscard]] bool window_manager_running();

    [[nodiscard]] std::vector<WindowInfo> list_windows() override;
    [[nodiscard]] WindowHandle find_window(const std::string& title) override;
    [[nodiscard]] std::vector<WindowHandle> enum_windows() override;
    [[nodiscard]] std::string get_window_text(WindowHandle window) override;
    [[nodiscard]] bool is_window(WindowHandle window) override;
    // _NET_WM_PID, which most programs set; nothing when the window lacks it or has gone.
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
    // The root window: the X server keeps the pointer inside it, moving anything beyond to its edge.
    [[nodiscard]] std::vector<core::Region> screen_regions() override;
    [[nodiscard]] Clock& clock() override { return system_clock(); }

private:
    X11Desktop(DisplayPtr display, const Options& options);

    // Takes mutex_; throws PlatformError once the server has gone.
    [[nodiscard]] std::unique_lock<std::mutex> lock_connection();

    // All of these expect mutex_ to be held.
    bool wm_running_locked();
    std::vector<WindowInfo> list_windows_locked();
    void collect_named_windows_locked(XWindowId parent, std::vector<WindowInfo>& out);
    std::vector<unsigned long> net_wm_state_locked(WindowHandle window, const char* request);
    std::optional<long> wm_state_locked(WindowHandle window);
    bool is_minimized_locked(WindowHandle window);
    int map_state_locked(WindowHandle window, const char* request);
    void send_wm_message_locked(WindowHandle window, XAtom type, const std::vector<long>& data);
    void require_xtest_locked() const;
    void fake_button_locked(core::Point screen_point, bool pressed);

    std::mutex mutex_;
    DisplayPtr display_; // declared before capture_: the capture's segment is released first
    Atoms atoms_;
    XWindowId root_ = 0;
    bool xtest_ = false;
    std::unique_ptr<ScreenCapture> capture_;
};

} // namespace gemsight::platform::x11
