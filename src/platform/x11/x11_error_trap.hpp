// Turns X protocol errors on one connection into PlatformError exceptions instead of process exits.
#pragma once

#include "platform/desktop.hpp"

#include <optional>
#include <string_view>

struct _XDisplay;

namespace gemsight::platform::x11 {

// The first X error seen on a connection while a trap was armed.
struct XErrorRecord {
    int error_code = 0;
    int request_code = 0;
    int minor_code = 0;
    unsigned long resource_id = 0;
};

// Collects the errors of one connection for as long as it lives. A trap registers a hook on its own
// connection that Xlib asks first about every error met while waiting for a reply (XSync, queries), so
// another library swapping the process-wide handler (GTK's traps do, and ignore connections they did
// not open) cannot swallow them. Errors met elsewhere go to the process-wide handler: every trap
// (re)installs one that records errors of connections with an armed trap and hands errors of every
// other connection (the web view's, the hotkey thread's) to the handler it replaced.
// Traps on one connection nest like scopes (the innermost collects); the caller serialises all use of
// the connection.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has processed every request sent so far and returns the first error.
    [[nodiscard]] std::optional<XErrorRecord> sync();
    // As sync(), but throws PlatformError "{request} failed on window {window}: {X error text}".
    void check(std::string_view request, WindowHandle window);
    // The first error so far without a round trip (errors of round-trip requests are already here).
    [[nodiscard]] std::optional<XErrorRecord> error() const { return error_; }
    void clear() { error_.reset(); }

    // The message check() throws with.
    [[nodiscard]] static std::string describe(_XDisplay* display, const XErrorRecord& error,
                                              std::string_view request, WindowHandle window);

private:
    friend struct ErrorTrapRegistry;
    _XDisplay* display_;
    ErrorTrap* outer_ = nullptr; // the trap this one hides while it is armed
    std::optional<XErrorRecord> error_;
};

} // namespace gemsight::platform::x11
