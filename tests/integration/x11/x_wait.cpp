// Event-driven waiting on an X connection.
#include "x_wait.hpp"

#include <X11/Xlib.h>

#include <poll.h>

namespace gemsight::testing {

bool wait_for_x(_XDisplay* display, const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                const std::function<void(const void* event)>& on_event) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (on_event) {
                on_event(&event);
            }
        }
        if (condition()) {
            return true;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds::zero()) {
            return false;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        const auto slice = std::min<std::chrono::milliseconds>(
            std::chrono::duration_cast<std::chrono::milliseconds>(left), std::chrono::milliseconds(100));
        poll(&descriptor, 1, static_cast<int>(slice.count()) + 1);
    }
}

} // namespace gemsight::testing
