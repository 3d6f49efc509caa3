// Window lookup, client geometry, capture, click and progressive drag over the Desktop seam.
#include "window/window_utils.hpp"

#include <opencv2/imgproc.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace gemsight::window {

std::ostream& operator<<(std::ostream& os, const WindowObject& window) {
    return os << fmt::format("Window(handle={:#x}, title=\"{}\")", window.handle, window.title);
}

std::string to_string(const WindowObject& window) {
    std::ostringstream os;
    os << window;
    return os.str();
}

std::optional<WindowObject> get_support_window(platform::Desktop& desktop,
                                               const std::vector<std::string>& titles) {
    const std::vector<platform::WindowInfo> windows = desktop.list_windows();
    for (const std::string& title : titles) {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const platform::WindowInfo& info) { return info.title == title; });
        if (it != windows.end()) {
            return WindowObject{it->handle, it->title};
        }
    }
    return std::nullopt;
}

namespace detail {

platform::WindowHandle get_window_hwnd(platform::Desktop& desktop, const WindowObject& window) {
    if (window.handle != 0) {
        return window.handle;
    }
    if (const platform::WindowHandle found = desktop.find_window(window.title); found != 0) {
        return found;
    }
    // An empty title is contained in every window text; matching it would pick an arbitrary window.
    if (!window.title.empty()) {
        for (const platform::WindowHandle handle : desktop.enum_windows()) {
            std::string text;
            try {
                text = desktop.get_window_text(handle);
            } catch (const platform::PlatformError&) {
                continue; // closed while we were enumerating
            }
            if (text.find(window.title) != std::string::npos) {
                return handle;
            }
        }
    }
    throw std::runtime_error("Cannot find hwnd of window " + to_string(window));
}

core::Region get_client_rect(platform::Desktop& desktop, const WindowObject& window) {
    const platform::WindowHandle handle = get_window_hwnd(desktop, window);
    const platform::ClientRect rect = desktop.get_client_rect(handle);
    const core::Point top_left = desktop.client_to_screen(handle, {rect.left, rect.top});
    const core::Point bottom_right = desktop.client_to_screen(handle, {rect.right, rect.bottom});
    return {top_left, bottom_right};
}

cv::Mat bitmap_to_bgr(const platform::ScreenBitmap& bitmap) {
    const int bytes_per_pixel = bitmap.bits_per_pixel / 8;
    if (bytes_per_pixel != 3 && bytes_per_pixel != 4) {
        throw std::runtime_error(
            fmt::format("Unsupported screen bitmap format: {} bits per pixel", bitmap.bits_per_pixel));
    }
    const auto width = static_cast<std::size_t>(bitmap.width);
    const auto height = static_cast<std::size_t>(bitmap.height);
    const std::size_t row_bytes = (width * static_cast<std::size_t>(bytes_per_pixel) + 3) / 4 * 4;
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.bits.size() < row_bytes * height) {
        throw std::runtime_error(fmt::format("Screen bitmap of {}x{} holds only {} bytes", bitmap.width,
                                             bitmap.height, bitmap.bits.size()));
    }
    // The bitmap is wrapped in place (rows keep their padding) and converted into a fresh buffer.
    auto* bits = const_cast<std::uint8_t*>(bitmap.bits.data());
    cv::Mat image;
    if (bytes_per_pixel == 3) {
        image = cv::Mat(bitmap.height, bitmap.width, CV_8UC3, bits, row_bytes).clone();
    } else {
        // Keep B, G, R and drop the fourth byte of each pixel.
        cv::cvtColor(cv::Mat(bitmap.height, bitmap.width, CV_8UC4, bits, row_bytes), image,
                     cv::COLOR_BGRA2BGR);
    }
    return image;
}

cv::Mat screenshot_by_gdi(platform::Desktop& desktop, const core::Region& scope) {
    if (scope.width() <= 0 || scope.height() <= 0) {
        std::ostringstream text;
        text << "Try to screenshot with invalid rect: " << scope;
        throw std::invalid_argument(text.str());
    }
    const platform::ScreenBitmap bitmap = desktop.capture_screen(scope);
    if (bitmap.width != scope.width() || bitmap.height != scope.height()) {
        throw std::runtime_error(fmt::format("Screen capture returned {}x{} pixels for a {}x{} rectangle",
                                             bitmap.width, bitmap.height, scope.width(), scope.height()));
    }
    return bitmap_to_bgr(bitmap);
}

} // namespace detail

core::Size get_client_size(platform::Desktop& desktop, const WindowObject& window) {
    const platform::ClientRect rect = desktop.get_client_rect(detail::get_window_hwnd(desktop, window));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

cv::Mat screenshot_window(platform::Desktop& desktop, const WindowObject& window,
                          const std::optional<core::Region>& relative_region) {
    const core::Region client = detail::get_client_rect(desktop, window);
    if (!relative_region) {
        return detail::screenshot_by_gdi(desktop, client);
    }
    const core::Region scope{{client.x0() + relative_region->x0(), client.y0() + relative_region->y0()},
                             {client.x0() + relative_region->x1(), client.y0() + relative_region->y1()}};
    return detail::screenshot_by_gdi(desktop, scope);
}

void click_on_window(platform::Desktop& desktop, const WindowObject& window, int relative_x, int relative_y,
                     ClickGuard* guard) {
    const core::Region client = detail::get_client_rect(desktop, window);
    const core::Point target{client.x0() + relative_x, client.y0() + relative_y};
    if (guard != nullptr) {
        guard->check(client);
    }
    require_on_screen(desktop, target);
    desktop.left_click(target);
    if (guard != nullptr) {
        guard->pointer_left_at(target);
    }
}

core::DragResult progressive_drag_on_window(platform::Desktop& desktop, const WindowObject& window,
                                            int relative_start_x, int relative_start_y, int relative_end_x,
                                            int relative_end_y, int step, double max_drag,
                                            const core::DragStepCallback& on_step, ClickGuard* guard) {
    if (step <= 0) {
        throw std::invalid_argument(fmt::format("step must be a positive integer, got {}", step));
    }
    const core::Region client = detail::get_client_rect(desktop, window);
    const core::Point start{client.x0() + relative_start_x, client.y0() + relative_start_y};
    const core::Point end{client.x0() + relative_end_x, client.y0() + relative_end_y};
    if (guard != nullptr) {
        guard->check(client);
    }
    require_on_screen(desktop, start);

    double dx = end.x - start.x;
    double dy = end.y - start.y;
    double total = std::trunc(std::hypot(dx, dy));
    if (max_drag > 0.0 && total > max_drag) {
        // Scale before dividing so a whole-pixel cap stays exact (820 * 400 / 820 is 400, not 399.99...).
        dx = std::trunc(dx * max_drag / total);
        dy = std::trunc(dy * max_drag / total);
        total = max_drag;
    }
    const long steps = std::max(1L, static_cast<long>(std::floor(total / step)));

    platform::Clock& clock = desktop.clock();
    double dragged = 0.0;
    bool stopped_early = false;
    core::Point at = start; // where the pointer was last sent: the release comes up there
    const auto placed = [&](core::Point point) {
        if (guard != nullptr) {
            guard->pointer_left_at(point);
        }
    };
    try {
        desktop.move_pointer(start);
        desktop.left_press(start);
        placed(start);
        clock.sleep_seconds(detail::DRAG_PRESS_SETTLE_SECONDS);
        for (long i = 0; i < steps; ++i) {
            const double done = static_cast<double>(i + 1);
            const int x = static_cast<int>(std::trunc(start.x + dx * done / static_cast<double>(steps)));
            const int y = static_cast<int>(std::trunc(start.y + dy * done / static_cast<double>(steps)));
            if (guard != nullptr) {
                // A window that closed or was minimised during the drag ends it here: the button comes
                // up and the task's next check of the window reports why. A window still there but
                // moved or resized refuses the step.
                if (!desktop.is_window(window.handle) || desktop.is_minimized(window.handle)) {
                    break;
                }
                guard->check(detail::get_client_rect(desktop, window));
            }
            require_on_screen(desktop, {x, y});
            at = {x, y};
            desktop.move_pointer(at);
            placed(at);
            dragged = total * done / static_cast<double>(steps);
            clock.sleep_seconds(detail::DRAG_STEP_SECONDS);
            if (on_step && on_step(static_cast<int>(i), x, y)) {
                stopped_early = true;
                break;
            }
        }
    } catch (...) {
        clock.sleep_seconds(detail::DRAG_RELEASE_SETTLE_SECONDS);
        try {
            desktop.left_release(at);
            placed(at);
        } catch (...) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    clock.sleep_seconds(detail::DRAG_RELEASE_SETTLE_SECONDS);
    desktop.left_release(at);
    placed(at);
    return {static_cast<int>(std::trunc(dragged)), stopped_early};
}

} // namespace gemsight::window
