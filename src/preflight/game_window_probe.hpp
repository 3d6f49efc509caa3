// What the preflight learns from the game window in one look: its state, its client size, its DPI
// and one capture of its client area.
#pragma once

#include "preflight/capture_check.hpp"
#include "preflight/display_scaling_check.hpp"
#include "preflight/window_check.hpp"
#include "window/window_manager.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace gemsight::preflight {

struct WindowObservation {
    WindowFacts facts;
    std::optional<core::Size> client_size; // measured when the window is found and not minimised
    std::optional<WindowDpi> dpi;
    std::optional<CaptureOutcome> capture; // tried when the client size was measured
};

class GameWindowProbe {
public:
    virtual ~GameWindowProbe() = default;
    // Never throws for the window's sake: a window that closes half-way shows as a failed capture.
    [[nodiscard]] virtual WindowObservation observe() = 0;
};

// Looks at the window the game window manager finds (its desktop and titles), afresh on every call.
// It never restores, raises or clicks the window.
class DesktopGameWindowProbe final : public GameWindowProbe {
public:
    using DpiReader = std::function<std::optional<WindowDpi>(platform::WindowHandle)>;

    // Without a reader the system's own (read_window_dpi) is used.
    explicit DesktopGameWindowProbe(std::shared_ptr<window::WindowManager> game_window_manager,
                                    DpiReader read_dpi = {});

    [[nodiscard]] WindowObservation observe() override;

private:
    std::shared_ptr<window::WindowManager> game_window_manager_;
    DpiReader read_dpi_;
};

} // namespace gemsight::preflight
