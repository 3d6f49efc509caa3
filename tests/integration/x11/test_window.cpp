// Test windows: creation with titles and hints, image drawing, state requests and event recording.
#include "test_window.hpp"

#include "x_wait.hpp"

// OpenCV before Xlib: Xlib defines macros (Status, None) that clash with OpenCV's names.
#include <opencv2/imgproc.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

namespace gemsight::testing {

TestClient::TestClient(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open " + display_name);
    }
}

TestClient::~TestClient() {
    XCloseDisplay(display_);
}

unsigned long TestClient::create_window(const TestWindowOptions& options) {
    Display* display = display_;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), options.x, options.y, static_cast<unsigned>(options.width),
        static_cast<unsigned>(options.height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window,
                 ExposureMask | StructureNotifyMask | PropertyChangeMask | ButtonPressMask |
                     ButtonReleaseMask | PointerMotionMask);
    if (options.utf8_title) {
        const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, window, net_wm_name, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(options.title.data()),
                        static_cast<int>(options.title.size()));
    } else {
        XStoreName(display, window, options.title.c_str());
    }
    // Placed where asked, as a program that remembers its position would be.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize;
    hints.x = options.x;
    hints.y = options.y;
    hints.width = options.width;
    hints.height = options.height;
    XSetWMNormalHints(display, window, &hints);
    if (!options.decorated) {
        const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
        const long motif_hints[5] = {2, 0, 0, 0, 0}; // decorations flag set, no decorations
        XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif_hints), 5);
    }
    exposed_[window] = false;
    XMapWindow(display, window);
    XFlush(display);
    if (!wait_until([&] { return exposed_[window]; })) {
        throw std::runtime_error("test window was never exposed");
    }
    // A window manager lists the window a little after it shows it: wait for that too.
    if (!wait_until([&] { return managed(window); })) {
        throw std::runtime_error("test window was never listed by the window manager");
    }
    return window;
}

bool TestClient::managed(unsigned long window) {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom client_list = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    const auto read = [&](Atom property, std::vector<unsigned long>& out) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 1 << 16, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            out.assign(items, items + count);
        }
        if (data != nullptr) {
            XFree(data);
        }
    };
    std::vector<unsigned long> manager;
    read(check, manager);
    if (manager.empty()) {
        return true; // no manager: shown means listed
    }
    std::vector<unsigned long> clients;
    read(client_list, clients);
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

void TestClient::destroy_window(unsigned long window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void TestClient::put_image(unsigned long window, const cv::Mat& bgr) {
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    const int screen = DefaultScreen(display_);
    XImage* image = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(bgra.data), static_cast<unsigned>(bgra.cols),
                                 static_cast<unsigned>(bgra.rows), 32, static_cast<int>(bgra.step));
    XPutImage(display_, window, DefaultGC(display_, screen), image, 0, 0, 0, 0,
              static_cast<unsigned>(bgra.cols), static_cast<unsigned>(bgra.rows));
    image->data = nullptr; // owned by the Mat
    XDestroyImage(image);
    XSync(display_, False);
}

void TestClient::iconify(unsigned long window) {
    XIconifyWindow(display_, window, DefaultScreen(display_));
    XFlush(display_);
}

void TestClient::maximize(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
}

void TestClient::unmap(unsigned long window) {
    XUnmapWindow(display_, window);
    XSync(display_, False);
}

void TestClient::handle(const void* raw) {
    const auto& event = *static_cast<const XEvent*>(raw);
    switch (event.type) {
    case Expose:
        exposed_[event.xexpose.window] = true;
        break;
    case ButtonPress:
    case ButtonRelease:
        pointer_events_[event.xbutton.window].push_back(
            {event.type == ButtonPress ? PointerKind::press : PointerKind::release, event.xbutton.x,
             event.xbutton.y, (event.xbutton.state & Button1Mask) != 0});
        break;
    case MotionNotify:
        pointer_events_[event.xmotion.window].push_back({PointerKind::motion, event.xmotion.x,
                                                         event.xmotion.y,
                                                         (event.xmotion.state & Button1Mask) != 0});
        break;
    default:
        break;
    }
}

bool TestClient::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return wait_for_x(display_, condition, timeout, [this](const void* event) { handle(event); });
}

std::vector<PointerRecord> TestClient::wait_for_pointer_events(unsigned long window, std::size_t count,
                                                               std::chrono::milliseconds timeout) {
    wait_until([&] { return pointer_events_[window].size() >= count; }, timeout);
    return pointer_events_[window];
}

cv::Size TestClient::screen_size() const {
    return {DisplayWidth(display_, DefaultScreen(display_)),
            DisplayHeight(display_, DefaultScreen(display_))};
}

cv::Point TestClient::to_screen(unsigned long window, cv::Point client_point) const {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), client_point.x, client_point.y, &x,
                          &y, &child);
    return {x, y};
}

std::optional<std::vector<long>> TestClient::frame_extents(unsigned long window) {
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        count != 4) {
        if (data != nullptr) {
            XFree(data);
        }
        return std::nullopt;
    }
    const auto* values = reinterpret_cast<const long*>(data);
    std::vector<long> result(values, values + 4);
    XFree(data);
    return result;
}

} // namespace gemsight::testing
