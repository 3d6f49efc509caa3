// The process-wide Xlib I/O error handler and the per-connection exit hook that keeps a lost
// connection from ending the process.
#include "platform/x11/x11_connection_loss.hpp"

#include "logging/logger.hpp"
#include "platform/display_loss.hpp"

#include <X11/Xlib.h>

#include <fmt/format.h>

#include <mutex>
#include <set>
#include <string>

// Last: the extension hooks' header defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace gemsight::platform::x11 {

namespace {

struct ConnectionLossRegistry {
    std::mutex mutex;
    std::set<Display*> watched;
    std::set<Display*> lost;
    XIOErrorHandler previous = nullptr;
    bool told = false;

    // Never destroyed: connections held by other statics are closed during the exit, after a
    // function-local static made later would be gone.
    static ConnectionLossRegistry& instance() {
        static auto* registry = new ConnectionLossRegistry;
        return *registry;
    }
};

// Xlib calls this instead of exit() once the I/O error handler has returned: returning leaves the
// connection marked dead, and Xlib's calls on it return at once from then on.
void keep_process(Display* /*display*/, void* /*user_data*/) {}

int io_error(Display* display) {
    ConnectionLossRegistry& registry = ConnectionLossRegistry::instance();
    XIOErrorHandler previous = nullptr;
    bool first = false;
    {
        const std::lock_guard lock(registry.mutex);
        if (!registry.watched.contains(display)) {
            previous = registry.previous;
        } else {
            // Every connection to the server meets the loss; the first one says so.
            first = registry.lost.insert(display).second && !registry.told;
            registry.told = registry.told || first;
        }
    }
    if (previous != nullptr) {
        return previous(display); // another library's connection: its owner decides
    }
    if (first) {
        const char* name = DisplayString(display);
        const std::string reason =
            fmt::format("lost the connection to the X server {}", name != nullptr ? name : "");
        logging::logger().error("{}: stopping the task and shutting down", reason);
        notify_display_lost(reason);
    }
    return 0;
}

int connection_closed(Display* display, XExtCodes* /*codes*/) {
    ConnectionLossRegistry& registry = ConnectionLossRegistry::instance();
    const std::lock_guard lock(registry.mutex);
    registry.watched.erase(display);
    registry.lost.erase(display);
    return 0;
}

} // namespace

void watch_connection_loss(_XDisplay* display) {
    ConnectionLossRegistry& registry = ConnectionLossRegistry::instance();
    const std::lock_guard lock(registry.mutex);
    const XIOErrorHandler current = XSetIOErrorHandler(&io_error);
    if (current != &io_error) {
        registry.previous = current;
    }
    if (registry.watched.contains(display)) {
        return;
    }
    XExtCodes* codes = XAddExtension(display);
    if (codes == nullptr) {
        return; // out of memory: the connection stays with Xlib's default, which ends the process
    }
    XESetCloseDisplay(display, codes->extension, &connection_closed);
    XSetIOErrorExitHandler(display, &keep_process, nullptr);
    registry.watched.insert(display);
}

bool connection_lost(_XDisplay* display) {
    ConnectionLossRegistry& registry = ConnectionLossRegistry::instance();
    const std::lock_guard lock(registry.mutex);
    return registry.lost.contains(display);
}

} // namespace gemsight::platform::x11
