// The one object through which the system reaches a desktop window: finds it by title, keeps it,
// and forwards queries, commands, captures, clicks and drags to the window utilities.
#pragma once

#include "core/interfaces.hpp"
#include "platform/desktop.hpp"
#include "window/window_utils.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::window {

class WindowManager {
public:
    WindowManager(std::shared_ptr<platform::Desktop> desktop, std::vector<std::string> supported_titles);

    [[nodiscard]] const std::vector<std::string>& supported_titles() const { return supported_titles_; }

    [[nodiscard]] bool target_exists();
    [[nodiscard]] bool target_is_active();
    // Each returns true only when the window was found and had to be changed.
    bool restore();
    bool show();
    bool activate();

    // These raise core::WindowNotFoundError when no window with a supported title exists.
    [[nodiscard]] core::Size get_client_size();
    [[nodiscard]] cv::Mat screenshot(const std::optional<core::Region>& relative_region = std::nullopt);
    // The client area in screen coordinates.
    [[nodiscard]] core::Region get_client_rect_on_screen();
    // With a guard, its checks run before the input (see click_on_window and progressive_drag_on_window).
    void click(int relative_x, int relative_y, ClickGuard* guard = nullptr);
    core::DragResult progressive_drag(int start_x, int start_y, int end_x, int end_y, int step = 50,
                                      double max_drag = 0.0, const core::DragStepCallback& on_step = {},
                                      ClickGuard* guard = nullptr);

    // Drops the cached window; the next call looks it up again.
    void clear();

    [[nodiscard]] platform::Desktop& desktop() { return *desktop_; }

private:
    std::optional<WindowObject> get_window();
    // Whether the cached handle still names the window it was cached for: systems reuse ids, so an
    // existing handle may by now belong to another window (its title, or its process, differs).
    bool cached_window_still_valid_locked();
    WindowObject require_window();

    std::shared_ptr<platform::Desktop> desktop_;
    const std::vector<std::string> supported_titles_;
    std::mutex mutex_; // guards cached_window_ only
    std::optional<WindowObject> cached_window_;
    std::optional<std::uint64_t> cached_process_id_; // of cached_window_, where the system tells
};

} // namespace gemsight::window
