// Cached window lookup and forwarding to the window utilities.
#include "window/window_manager.hpp"

#include "core/errors.hpp"
#include "logging/logger.hpp"

#include <stdexcept>

namespace gemsight::window {

WindowManager::WindowManager(std::shared_ptr<platform::Desktop> desktop,
                             std::vector<std::string> supported_titles)
    : desktop_(std::move(desktop)), supported_titles_(std::move(supported_titles)) {
    if (!desktop_) {
        throw std::invalid_argument("WindowManager needs a desktop");
    }
}

std::optional<WindowObject> WindowManager::get_window() {
    const std::lock_guard lock(mutex_);
    // A window that has closed since it was cached is forgotten, so a restarted game is found again.
    if (cached_window_ && !cached_window_still_valid_locked()) {
        cached_window_.reset();
        cached_process_id_.reset();
    }
    if (!cached_window_) {
        cached_window_ = get_support_window(*desktop_, supported_titles_);
        if (cached_window_) {
            if (cached_window_->handle != 0) {
                cached_process_id_ = desktop_->window_process_id(cached_window_->handle);
            }
            logging::logger().debug("[WindowManager] Found window {}", to_string(*cached_window_));
        }
    }
    return cached_window_;
}

bool WindowManager::cached_window_still_valid_locked() {
    const platform::WindowHandle handle = cached_window_->handle;
    if (handle == 0) {
        return true; // looked up by title on every use anyway
    }
    if (!desktop_->is_window(handle)) {
        logging::logger().debug("[WindowManager] Cached window {} is gone", to_string(*cached_window_));
        return false;
    }
    std::string title;
    try {
        title = desktop_->get_window_text(handle);
    } catch (const platform::PlatformError&) {
        return false; // closed just now
    }
    if (title != cached_window_->title ||
        (cached_process_id_ && desktop_->window_process_id(handle) != cached_process_id_)) {
        logging::logger().debug("[WindowManager] Cached handle {:#x} now names another window (\"{}\")",
                                handle, title);
        return false;
    }
    return true;
}

WindowObject WindowManager::require_window() {
    auto window = get_window();
    if (!window) {
        throw core::WindowNotFoundError(supported_titles_);
    }
    return *window;
}

bool WindowManager::target_exists() {
    return get_window().has_value();
}

bool WindowManager::target_is_active() {
    const auto window = get_window();
    return window && desktop_->is_foreground(detail::get_window_hwnd(*desktop_, *window));
}

bool WindowManager::restore() {
    const auto window = get_window();
    if (!window) {
        return false;
    }
    const platform::WindowHandle handle = detail::get_window_hwnd(*desktop_, *window);
    if (!desktop_->is_minimized(handle) && !desktop_->is_maximized(handle)) {
        return false;
    }
    desktop_->restore(handle);
    return true;
}

bool WindowManager::show() {
    const auto window = get_window();
    if (!window) {
        return false;
    }
    const platform::WindowHandle handle = detail::get_window_hwnd(*desktop_, *window);
    if (desktop_->is_visible(handle)) {
        return false;
    }
    desktop_->show(handle);
    return true;
}

bool WindowManager::activate() {
    const auto window = get_window();
    if (!window) {
        return false;
    }
    const platform::WindowHandle handle = detail::get_window_hwnd(*desktop_, *window);
    if (desktop_->is_foreground(handle)) {
        return false;
    }
    desktop_->set_foreground(handle);
    return true;
}

core::Size WindowManager::get_client_size() {
    return window::get_client_size(*desktop_, require_window());
}

cv::Mat WindowManager::screenshot(const std::optional<core::Region>& relative_region) {
    return screenshot_window(*desktop_, require_window(), relative_region);
}

core::Region WindowManager::get_client_rect_on_screen() {
    return detail::get_client_rect(*desktop_, require_window());
}

void WindowManager::click(int relative_x, int relative_y, ClickGuard* guard) {
    click_on_window(*desktop_, require_window(), relative_x, relative_y, guard);
}

core::DragResult WindowManager::progressive_drag(int start_x, int start_y, int end_x, int end_y, int step,
                                                 double max_drag, const core::DragStepCallback& on_step,
                                                 ClickGuard* guard) {
    return progressive_drag_on_window(*desktop_, require_window(), start_x, start_y, end_x, end_y, step,
                                      max_drag, on_step, guard);
}

void WindowManager::clear() {
    const std::lock_guard lock(mutex_);
    cached_window_.reset();
    cached_process_id_.reset();
}

} // namespace gemsight::window
