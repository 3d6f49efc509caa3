// The test's own desktop: Xvfb + openbox, gemsight on it, the game window, other windows, key presses.
#include "e2e/game_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace gemsight::e2e {
namespace {

// Large enough for an undecorated 2560x1440 game window.
constexpr const char* kScreen = "2600x1500x24";

unsigned long root_window_property(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        value = *reinterpret_cast<unsigned long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

std::string window_title(Display* display, unsigned long window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Waits, on property-change events of the root window, until `accept` holds for the named property.
bool wait_for_root_property(const std::string& display_name, const char* name,
                            const std::function<bool(Display*, unsigned long)>& accept,
                            std::chrono::milliseconds timeout) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        return false;
    }
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool accepted = false;
    while (!(accepted = accept(display, root_window_property(display, name)))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XCloseDisplay(display);
    return accepted;
}

} // namespace

unsigned long active_window(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        return 0;
    }
    const unsigned long active = root_window_property(display, "_NET_ACTIVE_WINDOW");
    XCloseDisplay(display);
    return active;
}

OtherWindow::OtherWindow(const std::string& display_name) {
    display_ = XOpenDisplay(display_name.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open " + display_name);
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 100, 400, 300, 0, 0, 0xffffff);
    XStoreName(display_, window_, "Notes");
    XMapRaised(display_, window_);
    // Asks the window manager to activate it, as a pager would.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSync(display_, False);
    const unsigned long id = window_;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
    if (!wait_for_root_property(
            display_name, "_NET_ACTIVE_WINDOW", [id](Display*, unsigned long v) { return v == id; }, 10s)) {
        throw std::runtime_error("the other window did not come to the front");
    }
}

OtherWindow::~OtherWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

EventStream::EventStream(std::uint16_t port) : client_(port, "/ws/events") {}

std::vector<nlohmann::json> EventStream::until(const std::string& type) {
    std::vector<nlohmann::json> events;
    // A frame carries one or more lines; whatever follows the awaited event waits for the next call.
    for (;;) {
        while (!pending_.empty()) {
            events.push_back(nlohmann::json::parse(pending_.front()));
            pending_.pop_front();
            if (events.back()["type"] == type) {
                return events;
            }
        }
        const auto frame = client_.receive();
        if (!frame) {
            return {};
        }
        std::istringstream lines(*frame);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) {
                pending_.push_back(line);
            }
        }
    }
}

GameDesktop::GameDesktop(const std::optional<nlohmann::json>& settings) : x_server_(kScreen) {
    if (x_server_.display().empty()) {
        unavailable_ = "cannot start Xvfb";
        return;
    }
    window_manager_ = std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{"/usr/bin/env", "openbox"},
        std::map<std::string, std::string>{{"DISPLAY", x_server_.display()}});
    if (!wait_for_root_property(
            x_server_.display(), "_NET_SUPPORTING_WM_CHECK", [](Display*, unsigned long v) { return v != 0; },
            20s)) {
        unavailable_ = "openbox did not come up";
        return;
    }
    if (settings) {
        std::ofstream(root_.dir() / "config.json") << settings->dump(4);
    }
    // Without the web view module the program runs headless on the display: no UI window takes the
    // front, while the hotkeys are still grabbed there.
    std::filesystem::remove(root_.dir() / "libgemsight_webview.so");
    gemsight_ =
        std::make_unique<GemsightProcess>(LaunchOptions{.executable = root_.executable(),
                                                        .working_dir = root_.dir(),
                                                        .environment = {{"DISPLAY", x_server_.display()},
                                                                        {"WAYLAND_DISPLAY", std::nullopt},
                                                                        {"GEMSIGHT_API_PORT", "0"},
                                                                        {"GEMSIGHT_LOG_LEVEL", "DEBUG"}}});
    const auto port = gemsight_->wait_for_port(60s);
    if (!port) {
        throw std::runtime_error("gemsight did not start:\n" + gemsight_->output());
    }
    port_ = *port;
    keyboard_ = std::make_unique<platform::x11::XTestKeyboard>(x_server_.display());
}

GameDesktop::~GameDesktop() = default;

std::unique_ptr<testing::SimWindow> GameDesktop::open_game(testing::SimWindowOptions options) {
    options.environment["DISPLAY"] = x_server_.display();
    auto game = std::make_unique<testing::SimWindow>(options);
    const std::string display_name = x_server_.display();
    // openbox focuses a new window: the game is in front once the active window carries its title.
    const auto is_game = [](Display* display, unsigned long window) {
        return window != 0 && window_title(display, window).find("Norvane") != std::string::npos;
    };
    if (!wait_for_root_property(display_name, "_NET_ACTIVE_WINDOW", is_game, 10s)) {
        throw std::runtime_error("the game window did not come to the front");
    }
    return game;
}

void GameDesktop::press(const std::string& key_text) {
    keyboard_->press(key_text);
}

nlohmann::json GameDesktop::get_json(const std::string& target) {
    const HttpReply reply = http_request(port_, "GET", target);
    if (reply.status != 200) {
        throw std::runtime_error("GET " + target + " answered " + std::to_string(reply.status) + ": " +
                                 reply.body);
    }
    return nlohmann::json::parse(reply.body);
}

int GameDesktop::post_json(const std::string& target, const nlohmann::json& body) {
    return http_send(
               port_, "POST", target,
               HttpRequestExtras{.body = body.dump(), .headers = {{"Content-Type", "application/json"}}})
        .status;
}

} // namespace gemsight::e2e
