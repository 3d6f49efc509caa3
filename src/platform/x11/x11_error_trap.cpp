// The process-wide Xlib error handler and the per-connection traps it feeds.
#include "platform/x11/x11_error_trap.hpp"

#include <X11/Xlib.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <mutex>

namespace gemsight::platform::x11 {

struct ErrorTrapRegistry {
    static ErrorTrapRegistry& instance() {
        static ErrorTrapRegistry registry;
        return registry;
    }

    void arm(ErrorTrap* trap) {
        std::call_once(installed_, [this] { previous_ = XSetErrorHandler(&ErrorTrapRegistry::handle); });
        const std::lock_guard lock(mutex_);
        traps_[trap->display_] = trap;
    }

    void disarm(ErrorTrap* trap) {
        const std::lock_guard lock(mutex_);
        const auto it = traps_.find(trap->display_);
        if (it != traps_.end() && it->second == trap) {
            traps_.erase(it);
        }
    }

    static int handle(Display* display, XErrorEvent* event) {
        ErrorTrapRegistry& self = instance();
        {
            const std::lock_guard lock(self.mutex_);
            const auto it = self.traps_.find(display);
            if (it != self.traps_.end()) {
                if (!it->second->error_) {
                    it->second->error_ = XErrorRecord{event->error_code, event->request_code,
                                                      event->minor_code, event->resourceid};
                }
                return 0;
            }
        }
        // Another connection's error: its owner's handler decides. A guard keeps two handlers that
        // chain to each other from recursing forever.
        thread_local bool chaining = false;
        if (self.previous_ != nullptr && !chaining) {
            chaining = true;
            const int result = self.previous_(display, event);
            chaining = false;
            return result;
        }
        return 0;
    }

    std::once_flag installed_;
    XErrorHandler previous_ = nullptr;
    std::mutex mutex_;
    std::map<Display*, ErrorTrap*> traps_;
};

ErrorTrap::ErrorTrap(_XDisplay* display) : display_(display) {
    ErrorTrapRegistry::instance().arm(this);
}

ErrorTrap::~ErrorTrap() {
    ErrorTrapRegistry::instance().disarm(this);
}

std::optional<XErrorRecord> ErrorTrap::sync() {
    XSync(display_, False);
    return error_;
}

void ErrorTrap::check(std::string_view request, WindowHandle window) {
    if (const auto failure = sync()) {
        error_.reset();
        throw PlatformError(describe(display_, *failure, request, window));
    }
}

std::string ErrorTrap::describe(_XDisplay* display, const XErrorRecord& error, std::string_view request,
                                WindowHandle window) {
    std::array<char, 256> text{};
    XGetErrorText(display, error.error_code, text.data(), static_cast<int>(text.size()));
    return fmt::format("{} failed on window {:#x}: {} (X error {}, request {}.{}, resource {:#x})", request,
                       window, text.data(), error.error_code, error.request_code, error.minor_code,
                       error.resource_id);
}

} // namespace gemsight::platform::x11
