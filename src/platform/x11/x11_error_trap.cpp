// The process-wide Xlib error handler and the per-connection traps it feeds.
#include "platform/x11/x11_error_trap.hpp"

#include "platform/x11/x11_connection_loss.hpp"

#include <X11/Xlib.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <mutex>
#include <set>

// Last: the extension hooks' header defines min and max as macros.
#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#undef min
#undef max

namespace gemsight::platform::x11 {

struct ErrorTrapRegistry {
    // Never destroyed: connections held by other statics are closed during the exit, and their close
    // hook comes here after a function-local static made later would be gone.
    static ErrorTrapRegistry& instance() {
        static auto* registry = new ErrorTrapRegistry;
        return *registry;
    }

    void arm(ErrorTrap* trap) {
        const std::lock_guard lock(mutex_);
        // Installed again at every arm: code that swaps the handler for a moment (the hotkey grab does)
        // may put back one older than ours, and our connections must never reach Xlib's default
        // handler, which ends the process.
        const XErrorHandler current = XSetErrorHandler(&ErrorTrapRegistry::handle);
        if (current != &ErrorTrapRegistry::handle) {
            previous_ = current;
        }
        hook_connection_locked(trap->display_);
        // Traps nest (a query inside a command): the innermost one collects, and the one it hides
        // is armed again when it ends.
        ErrorTrap*& armed = traps_[trap->display_];
        trap->outer_ = armed;
        armed = trap;
    }

    void disarm(ErrorTrap* trap) {
        const std::lock_guard lock(mutex_);
        const auto it = traps_.find(trap->display_);
        if (it == traps_.end() || it->second != trap) {
            return;
        }
        if (trap->outer_ != nullptr) {
            it->second = trap->outer_;
        } else {
            traps_.erase(it);
        }
    }

    // The connection's own error hook: Xlib asks it first about every error met while waiting for a
    // reply (XSync and every query), before any process-wide handler, so another library's handler
    // (GTK's trap swaps one in and ignores connections it did not open) cannot swallow our errors.
    // Registered once per connection and forgotten when the connection closes.
    void hook_connection_locked(Display* display) {
        if (hooked_.contains(display)) {
            return;
        }
        XExtCodes* codes = XAddExtension(display);
        if (codes == nullptr) {
            return; // out of memory: the process-wide handler still serves
        }
        XESetError(display, codes->extension, &ErrorTrapRegistry::connection_error);
        XESetCloseDisplay(display, codes->extension, &ErrorTrapRegistry::connection_closed);
        hooked_.insert(display);
    }

    static int connection_error(Display* display, xError* error, XExtCodes* /*codes*/, int* return_code) {
        ErrorTrapRegistry& self = instance();
        const std::lock_guard lock(self.mutex_);
        const auto it = self.traps_.find(display);
        if (it == self.traps_.end()) {
            return 0; // no trap armed: the process-wide handler decides, as for any connection
        }
        if (!it->second->error_) {
            it->second->error_ =
                XErrorRecord{error->errorCode, error->majorCode, error->minorCode, error->resourceID};
        }
        *return_code = 0;
        return 1; // handled
    }

    static int connection_closed(Display* display, XExtCodes* /*codes*/) {
        ErrorTrapRegistry& self = instance();
        const std::lock_guard lock(self.mutex_);
        self.hooked_.erase(display);
        return 0;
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
        XErrorHandler previous = nullptr;
        {
            const std::lock_guard lock(self.mutex_);
            previous = self.previous_;
        }
        if (previous != nullptr && !chaining) {
            chaining = true;
            const int result = previous(display, event);
            chaining = false;
            return result;
        }
        return 0;
    }

    XErrorHandler previous_ = nullptr; // guarded by mutex_

    std::mutex mutex_;
    std::map<Display*, ErrorTrap*> traps_;
    std::set<Display*> hooked_; // connections whose own error hook is ours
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
    const auto failure = sync();
    if (connection_lost(display_)) {
        throw PlatformError(fmt::format("{} failed on window {:#x}: the connection to the X server is lost",
                                        request, window));
    }
    if (failure) {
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
