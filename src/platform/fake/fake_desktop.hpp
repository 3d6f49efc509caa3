// A scriptable desktop for tests and the in-process simulator: windows with titles, states, a
// screen position and painted contents, pixel capture, an input-event log and a virtual clock.
#pragma once

#include "platform/desktop.hpp"
#include "platform/fake/virtual_clock.hpp"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::platform::fake {

enum class MouseEventKind { move, press, release, click };

const char* to_string(MouseEventKind kind);

// One synthesised mouse event as the desktop delivered it.
struct MouseEvent {
    MouseEventKind kind = MouseEventKind::move;
    core::Point screen;            // pointer position on the screen
    WindowHandle target = 0;       // window that received it; 0 when it fell on the bare desktop
    core::Point client;            // pointer position relative to the target's client area
    bool left_button_down = false; // button state after the event

    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// An application hosted in a fake window: it paints its client area and reacts to the mouse.
// Both callbacks run without any desktop lock held, so they may call back into the desktop.
class FakeWindow {
public:
    virtual ~FakeWindow() = default;
    // The client area's pixels: 8-bit BGR (BGRA and grey are accepted), ideally `client_size` big;
    // a smaller image is padded with black and a bigger one cut.
    [[nodiscard]] virtual cv::Mat render(core::Size client_size) = 0;
    // Input that reaches this window: under the pointer, or captured by a press on it.
    virtual void on_mouse_event(const MouseEvent& event) { (void)event; }
};

struct FakeWindowSpec {
    std::string title;
    core::Point client_origin{0, 0}; // screen position of the client area's top-left corner
    core::Size client_size{1920, 1080};
    bool visible = true;
    bool minimized = false;
    bool maximized = false;
    bool foreground = false;                 // make it the foreground (and topmost) window when added
    std::optional<std::uint64_t> process_id; // the owning process, as the system would report it
    // Contents, first one present wins: the hosted app, a fixed image (top-left aligned), a colour.
    std::shared_ptr<FakeWindow> app;
    cv::Mat image;
    cv::Scalar fill{0, 0, 0};
};

class FakeDesktop final : public Desktop {
public:
    struct Options {
        core::Size screen_size{2560, 1440};
        // The screen's top-left corner; negative like a monitor left of or above the primary one.
        core::Point screen_origin{0, 0};
        int bits_per_pixel = 32; // 24 or 32, like a device-dependent bitmap
        cv::Scalar background{48, 48, 48};
        bool click_activates = true; // pressing on a window brings it to the foreground, as real desktops do
    };
    using InputHook = std::function<void(const MouseEvent&)>;

    FakeDesktop();
    explicit FakeDesktop(Options options);

    // --- scripting -------------------------------------------------------------------------
    // New windows go to the bottom of the stacking order unless `foreground` is set.
    WindowHandle add_window(FakeWindowSpec window_spec);
    void remove_window(WindowHandle window);
    // The handle's next window: as systems reuse ids, the next window added gets `window` again.
    void reuse_handle_next(WindowHandle window);
    void set_title(WindowHandle window, std::string title);
    void set_client_size(WindowHandle window, core::Size client_size);
    void move_client_to(WindowHandle window, core::Point client_origin);
    void set_minimized(WindowHandle window, bool minimized);
    void set_maximized(WindowHandle window, bool maximized);
    void set_visible(WindowHandle window, bool visible);
    void set_app(WindowHandle window, std::shared_ptr<FakeWindow> app);
    void set_image(WindowHandle window, cv::Mat image);
    // Another program takes the foreground: no fake window is in front any more.
    void lose_foreground();
    void set_bits_per_pixel(int bits_per_pixel);
    // While set, every capture fails with a PlatformError carrying this text.
    void fail_captures(std::optional<std::string> message);
    // Hooks see every input event after the target window did; returns an id for remove_input_hook.
    int add_input_hook(InputHook hook);
    void remove_input_hook(int id);
    // Hooks see every capture request before it is served, on the capturing thread (a test scripts
    // a fault at a chosen capture this way); returns an id for remove_capture_hook.
    using CaptureHook = std::function<void(const core::Region& screen_region)>;
    int add_capture_hook(CaptureHook hook);
    void remove_capture_hook(int id);
    // The player's hand moves the pointer: the move reaches the window under it like any other.
    void player_moves_pointer(core::Point screen_point);

    // --- observation -----------------------------------------------------------------------
    [[nodiscard]] std::vector<MouseEvent> input_log() const;
    void clear_input_log();
    [[nodiscard]] WindowHandle foreground_window() const;
    [[nodiscard]] core::Point pointer() const;
    [[nodiscard]] bool left_button_down() const;
    // How often the windows were enumerated (list_windows and enum_windows).
    [[nodiscard]] int enumeration_count() const;
    // How many screen captures were asked for, failed ones included.
    [[nodiscard]] int capture_count() const;
    [[nodiscard]] core::Size screen_size() const;
    [[nodiscard]] VirtualClock& virtual_clock() { return clock_; }

    // --- Desktop ---------------------------------------------------------------------------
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
    [[nodiscard]] std::optional<core::Point> pointer_position() override { return pointer(); }
    // The one screen: its origin and size.
    [[nodiscard]] std::vector<core::Region> screen_regions() override;
    [[nodiscard]] Clock& clock() override { return clock_; }

private:
    struct Window {
        FakeWindowSpec window_spec;
    };
    Window& window_locked(WindowHandle window);
    void bring_to_top_locked(WindowHandle window);
    WindowHandle window_at_locked(core::Point screen_point) const;
    void deliver(MouseEventKind kind, core::Point screen_point);

    Options options_;
    mutable std::mutex mutex_;
    std::map<WindowHandle, Window> windows_;
    std::vector<WindowHandle> z_order_; // topmost first; also the enumeration order
    WindowHandle next_handle_ = 0x10010;
    WindowHandle reused_handle_ = 0; // handed to the next window added, if free by then
    WindowHandle foreground_ = 0;
    WindowHandle capture_ = 0; // window that got the press while the button is held
    core::Point pointer_;
    bool button_down_ = false;
    std::vector<MouseEvent> input_log_;
    std::map<int, InputHook> hooks_;
    std::map<int, CaptureHook> capture_hooks_;
    int next_hook_id_ = 1;
    int enumeration_count_ = 0;
    int capture_count_ = 0;
    std::optional<std::string> capture_failure_;
    VirtualClock clock_;
};

} // namespace gemsight::platform::fake
