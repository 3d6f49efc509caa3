// X11 desktop: EWMH window lookup and state, XGetGeometry/XTranslateCoordinates geometry, XTest input.
#include "platform/x11/x11_desktop.hpp"

#include "platform/x11/x11_connection_loss.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fmt/format.h>

#include <algorithm>

namespace gemsight::platform::x11 {

namespace {

// EWMH source indication of a pager: window managers honour it without focus-stealing checks, which
// is right here because the user asked for the game to come forward.
constexpr long source_pager = 2;
constexpr long net_wm_state_remove = 0;
constexpr long iconic_state = 3; // WM_STATE value of a minimised (iconified) window
constexpr unsigned int left_button = 1;

[[noreturn]] void fail(Display* display, const ErrorTrap& trap, std::string_view request,
                       WindowHandle window) {
    if (const auto error = trap.error()) {
        throw PlatformError(ErrorTrap::describe(display, *error, request, window));
    }
    throw PlatformError(fmt::format("{} failed on window {:#x}", request, window));
}

} // namespace

std::shared_ptr<X11Desktop> X11Desktop::open(const Options& options) {
    DisplayPtr display = open_display(options.display_name);
    if (!display) {
        return nullptr;
    }
    return std::shared_ptr<X11Desktop>(new X11Desktop(std::move(display), options));
}

X11Desktop::X11Desktop(DisplayPtr display, const Options& options) : display_(std::move(display)) {
    watch_connection_loss(display_.get());
    atoms_ = intern_atoms(display_.get());
    root_ = DefaultRootWindow(display_.get());
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    xtest_ = XTestQueryExtension(display_.get(), &event_base, &error_base, &major, &minor) == True;
    capture_ = std::make_unique<ScreenCapture>(display_.get(), options.use_shared_memory);
}

X11Desktop::~X11Desktop() {
    capture_.reset(); // detaches the segment while the connection is still open
    if (connection_lost(display_.get())) {
        // Closing a connection whose server has gone waits for ever for its answer: it is left as is.
        static_cast<void>(display_.release());
    }
}

std::unique_lock<std::mutex> X11Desktop::lock_connection() {
    std::unique_lock lock(mutex_);
    if (connection_lost(display_.get())) {
        throw PlatformError("the connection to the X server is lost");
    }
    return lock;
}

CaptureMethod X11Desktop::capture_method() {
    const auto lock = lock_connection();
    return capture_->method();
}

bool X11Desktop::window_manager_running() {
    const auto lock = lock_connection();
    return wm_running_locked();
}

bool X11Desktop::wm_running_locked() {
    // The manager names a child window on the root and on that child itself; a stale value left by
    // a manager that has exited names a window that is gone or does not point back.
    ErrorTrap trap(display_.get());
    const auto check = read_long_list(display_.get(), root_, atoms_.net_supporting_wm_check, XA_WINDOW);
    if (!check || check->empty()) {
        return false;
    }
    const auto self =
        read_long_list(display_.get(), check->front(), atoms_.net_supporting_wm_check, XA_WINDOW);
    return !trap.error() && self && !self->empty() && self->front() == check->front();
}

std::vector<WindowInfo> X11Desktop::list_windows_locked() {
    std::vector<WindowInfo> windows;
    if (!wm_running_locked()) {
        collect_named_windows_locked(root_, windows);
        return windows;
    }
    ErrorTrap trap(display_.get());
    const auto clients = read_long_list(display_.get(), root_, atoms_.net_client_list, XA_WINDOW);
    for (const unsigned long client : clients.value_or(std::vector<unsigned long>{})) {
        trap.clear();
        auto title = read_title(display_.get(), atoms_, client);
        if (trap.error()) {
            continue; // closed while we were enumerating
        }
        windows.push_back({client, title.value_or(std::string{})});
    }
    return windows;
}

void X11Desktop::collect_named_windows_locked(XWindowId parent, std::vector<WindowInfo>& out) {
    // Without a manager, a window with a name is an application's top-level window; anything else
    // may be a container (a frame of a manager that has gone), so look inside it.
    ErrorTrap trap(display_.get());
    Window root_return = 0;
    Window parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_.get(), parent, &root_return, &parent_return, &children, &count) == 0) {
        return;
    }
    const std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned int i = 0; i < count; ++i) {
        trap.clear();
        auto title = read_title(display_.get(), atoms_, children[i]);
        if (trap.error()) {
            continue;
        }
        if (title) {
            out.push_back({children[i], std::move(*title)});
        } else {
            collect_named_windows_locked(children[i], out);
        }
    }
}

std::vector<WindowInfo> X11Desktop::list_windows() {
    const auto lock = lock_connection();
    return list_windows_locked();
}

WindowHandle X11Desktop::find_window(const std::string& title) {
    const auto lock = lock_connection();
    const auto windows = list_windows_locked();
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [&](const WindowInfo& info) { return info.title == title; });
    return it == windows.end() ? 0 : it->handle;
}

std::vector<WindowHandle> X11Desktop::enum_windows() {
    const auto lock = lock_connection();
    std::vector<WindowHandle> handles;
    for (const WindowInfo& info : list_windows_locked()) {
        handles.push_back(info.handle);
    }
    return handles;
}

std::string X11Desktop::get_window_text(WindowHandle window) {
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    auto title = read_title(display_.get(), atoms_, window);
    if (trap.error()) {
        fail(display_.get(), trap, "XGetWindowProperty(_NET_WM_NAME)", window);
    }
    return title.value_or(std::string{});
}

bool X11Desktop::is_window(WindowHandle window) {
    if (window == 0) {
        return false;
    }
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_.get(), window, &attributes) != 0 && !trap.error();
}

std::optional<std::uint64_t> X11Desktop::window_process_id(WindowHandle window) {
    if (window == 0) {
        return std::nullopt;
    }
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    const auto pid = read_long_list(display_.get(), window, atoms_.net_wm_pid, XA_CARDINAL);
    if (trap.error() || !pid || pid->empty()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(pid->front());
}

int X11Desktop::map_state_locked(WindowHandle window, const char* request) {
    ErrorTrap trap(display_.get());
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_.get(), window, &attributes) == 0 || trap.error()) {
        fail(display_.get(), trap, request, window);
    }
    return attributes.map_state;
}

std::vector<unsigned long> X11Desktop::net_wm_state_locked(WindowHandle window, const char* request) {
    ErrorTrap trap(display_.get());
    auto state = read_long_list(display_.get(), window, atoms_.net_wm_state, XA_ATOM);
    if (trap.error()) {
        fail(display_.get(), trap, request, window);
    }
    return state.value_or(std::vector<unsigned long>{});
}

std::optional<long> X11Desktop::wm_state_locked(WindowHandle window) {
    ErrorTrap trap(display_.get());
    const auto state = read_long_list(display_.get(), window, atoms_.wm_state, atoms_.wm_state);
    if (trap.error()) {
        fail(display_.get(), trap, "XGetWindowProperty(WM_STATE)", window);
    }
    if (!state || state->empty()) {
        return std::nullopt;
    }
    return static_cast<long>(state->front());
}

bool X11Desktop::is_minimized_locked(WindowHandle window) {
    const auto state = net_wm_state_locked(window, "XGetWindowProperty(_NET_WM_STATE)");
    if (std::find(state.begin(), state.end(), atoms_.net_wm_state_hidden) != state.end()) {
        return true;
    }
    return wm_state_locked(window) == iconic_state;
}

bool X11Desktop::is_foreground(WindowHandle window) {
    const auto lock = lock_connection();
    map_state_locked(window, "XGetWindowAttributes");
    if (wm_running_locked()) {
        ErrorTrap trap(display_.get());
        const auto active = read_long_list(display_.get(), root_, atoms_.net_active_window, XA_WINDOW);
        // A manager may keep a window it has just minimised as the active one for a moment.
        return active && !active->empty() && active->front() == window && !is_minimized_locked(window);
    }
    // No manager: the window holding the input focus, or one of its ancestors, is in front.
    ErrorTrap trap(display_.get());
    Window focus = 0;
    int revert_to = 0;
    XGetInputFocus(display_.get(), &focus, &revert_to);
    while (focus != None && focus != PointerRoot && focus != root_) {
        if (focus == window) {
            return true;
        }
        Window root_return = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_.get(), focus, &root_return, &parent, &children, &count) == 0) {
            return false;
        }
        const std::unique_ptr<Window, XFreeDeleter> owned(children);
        focus = parent;
    }
    return false;
}

bool X11Desktop::is_minimized(WindowHandle window) {
    const auto lock = lock_connection();
    return is_minimized_locked(window);
}

bool X11Desktop::is_maximized(WindowHandle window) {
    const auto lock = lock_connection();
    const auto state = net_wm_state_locked(window, "XGetWindowProperty(_NET_WM_STATE)");
    const auto has = [&](XAtom atom) { return std::find(state.begin(), state.end(), atom) != state.end(); };
    return has(atoms_.net_wm_state_maximized_vert) && has(atoms_.net_wm_state_maximized_horz);
}

bool X11Desktop::is_visible(WindowHandle window) {
    // As on Windows, a minimised window still counts as shown: only a window its program has not
    // shown (or has hidden) is invisible.
    const auto lock = lock_connection();
    if (map_state_locked(window, "XGetWindowAttributes") == IsViewable) {
        return true;
    }
    return is_minimized_locked(window);
}

void X11Desktop::send_wm_message_locked(WindowHandle window, XAtom type, const std::vector<long>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = display_.get();
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(display_.get(), root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11Desktop::restore(WindowHandle window) {
    const auto lock = lock_connection();
    map_state_locked(window, "XGetWindowAttributes");
    ErrorTrap trap(display_.get());
    if (!wm_running_locked()) {
        XMapRaised(display_.get(), window);
        trap.check("XMapRaised", window);
        return;
    }
    if (is_minimized_locked(window)) {
        // Mapping an iconic window asks the manager to bring it back to the normal state.
        XMapWindow(display_.get(), window);
        send_wm_message_locked(window, atoms_.net_active_window, {source_pager, CurrentTime, 0});
    }
    send_wm_message_locked(window, atoms_.net_wm_state,
                           {net_wm_state_remove, static_cast<long>(atoms_.net_wm_state_maximized_vert),
                            static_cast<long>(atoms_.net_wm_state_maximized_horz), source_pager});
    trap.check("restore (_NET_WM_STATE)", window);
}

void X11Desktop::show(WindowHandle window) {
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    XMapRaised(display_.get(), window);
    trap.check("XMapRaised", window);
}

void X11Desktop::set_foreground(WindowHandle window) {
    const auto lock = lock_connection();
    const int map_state = map_state_locked(window, "XGetWindowAttributes");
    ErrorTrap trap(display_.get());
    if (wm_running_locked()) {
        send_wm_message_locked(window, atoms_.net_active_window, {source_pager, CurrentTime, 0});
        trap.check("activate (_NET_ACTIVE_WINDOW)", window);
        return;
    }
    // Focus can only go to a viewable window.
    if (map_state != IsViewable) {
        XMapRaised(display_.get(), window);
    } else {
        XRaiseWindow(display_.get(), window);
    }
    XSetInputFocus(display_.get(), window, RevertToParent, CurrentTime);
    trap.check("XSetInputFocus", window);
}

ClientRect X11Desktop::get_client_rect(WindowHandle window) {
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    Window root_return = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(display_.get(), window, &root_return, &x, &y, &width, &height, &border, &depth) == 0 ||
        trap.error()) {
        fail(display_.get(), trap, "XGetGeometry", window);
    }
    // A minimised window has no client area to see, as on Windows; callers treat the size as unusable.
    if (is_minimized_locked(window)) {
        return {};
    }
    return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

core::Point X11Desktop::client_to_screen(WindowHandle window, core::Point client_point) {
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    int screen_x = 0;
    int screen_y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display_.get(), window, root_, client_point.x, client_point.y, &screen_x,
                              &screen_y, &child) == 0 ||
        trap.error()) {
        fail(display_.get(), trap, "XTranslateCoordinates", window);
    }
    return {screen_x, screen_y};
}

ScreenBitmap X11Desktop::capture_screen(const core::Region& screen_region) {
    const auto lock = lock_connection();
    return capture_->capture(screen_region);
}

void X11Desktop::require_xtest_locked() const {
    if (!xtest_) {
        throw PlatformError("Synthesised input needs the XTEST extension, which this X server lacks");
    }
}

void X11Desktop::move_pointer(core::Point screen_point) {
    const auto lock = lock_connection();
    require_xtest_locked();
    ErrorTrap trap(display_.get());
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), screen_point.x, screen_point.y,
                         CurrentTime);
    trap.check("XTestFakeMotionEvent", root_);
}

void X11Desktop::fake_button_locked(core::Point screen_point, bool pressed) {
    require_xtest_locked();
    ErrorTrap trap(display_.get());
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), screen_point.x, screen_point.y,
                         CurrentTime);
    XTestFakeButtonEvent(display_.get(), left_button, pressed ? True : False, CurrentTime);
    trap.check("XTestFakeButtonEvent", root_);
}

void X11Desktop::left_press(core::Point screen_point) {
    const auto lock = lock_connection();
    fake_button_locked(screen_point, true);
}

void X11Desktop::left_release(core::Point screen_point) {
    const auto lock = lock_connection();
    fake_button_locked(screen_point, false);
}

void X11Desktop::left_click(core::Point screen_point) {
    const auto lock = lock_connection();
    require_xtest_locked();
    ErrorTrap trap(display_.get());
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), screen_point.x, screen_point.y,
                         CurrentTime);
    XTestFakeButtonEvent(display_.get(), left_button, True, CurrentTime);
    XTestFakeButtonEvent(display_.get(), left_button, False, CurrentTime);
    trap.check("XTestFakeButtonEvent", root_);
}

std::optional<core::Point> X11Desktop::pointer_position() {
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    Window root_return = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int buttons = 0;
    // False only when the pointer is on another X screen than this root: not where any of our input goes.
    if (XQueryPointer(display_.get(), root_, &root_return, &child, &root_x, &root_y, &window_x, &window_y,
                      &buttons) == False) {
        trap.check("XQueryPointer", root_);
        return std::nullopt;
    }
    trap.check("XQueryPointer", root_);
    return core::Point{root_x, root_y};
}

std::vector<core::Region> X11Desktop::screen_regions() {
    const auto lock = lock_connection();
    ErrorTrap trap(display_.get());
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_.get(), root_, &attributes) == 0 || trap.error()) {
        fail(display_.get(), trap, "XGetWindowAttributes", root_);
    }
    return {core::Region{{0, 0}, {attributes.width, attributes.height}}};
}

} // namespace gemsight::platform::x11
