// The one UI window: an embedded web view on desktops that have a display, a headless stand-in elsewhere.
#pragma once

#include <memory>
#include <string>

namespace gemsight::app {

struct UiWindowOptions {
    std::string title;
    int width = 1600;
    int height = 900;
    bool developer_tools = false;
};

class UiWindow {
public:
    virtual ~UiWindow() = default;

    // Shows `url` and runs the UI loop on the calling thread (the main thread) until the window is
    // closed by the user or by close().
    virtual void run(const std::string& url) = 0;
    // Ends the UI loop. Safe from any thread, any number of times, also before run() (run() then
    // returns at once).
    virtual void close() = 0;
    [[nodiscard]] virtual bool is_headless() const = 0;
};

// The web view window when the build has one and a display is available; otherwise a window-less
// stand-in whose loop just waits for close().
[[nodiscard]] std::unique_ptr<UiWindow> make_ui_window(const UiWindowOptions& options);

// The web view window, or nothing when this build has none or the display cannot be opened.
[[nodiscard]] std::unique_ptr<UiWindow> make_native_ui_window(const UiWindowOptions& options);

[[nodiscard]] std::unique_ptr<UiWindow> make_headless_ui_window();

} // namespace gemsight::app
