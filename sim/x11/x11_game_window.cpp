// Xlib implementation of the game window: properties a window manager reads, MIT-SHM frame upload
// (plain XPutImage where shared memory is unavailable) and left-button pointer events.
#include "sim/x11/x11_game_window.hpp"

// OpenCV before Xlib: Xlib's macros (Status, None, ...) break OpenCV's headers.
#include <opencv2/imgproc.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gemsight::sim::x11 {
namespace {

// Room a window manager's frame may take around the client area: a title bar and borders.
constexpr int frame_allowance_width = 16;
constexpr int frame_allowance_height = 64;

// Set while a call that may fail on the server (shared-memory attach) is being tried.
bool x_error_seen = false;
int record_x_error(Display* /*display*/, XErrorEvent* /*event*/) {
    x_error_seen = true;
    return 0;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

} // namespace

struct X11GameWindow::Impl {
    std::unique_ptr<Display, DisplayCloser> display;
    Window window = 0;
    GC gc = nullptr;
    Atom wm_delete_window = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared_memory = false;
    bool undecorated = false;

    ~Impl() {
        Display* dpy = display.get();
        if (dpy == nullptr) {
            return;
        }
        release_image();
        if (gc != nullptr) {
            XFreeGC(dpy, gc);
        }
        if (window != 0) {
            XDestroyWindow(dpy, window);
            XSync(dpy, False);
        }
    }

    Atom atom(const char* name) const { return XInternAtom(display.get(), name, False); }

    void release_image() {
        Display* dpy = display.get();
        if (shared_memory) {
            XShmDetach(dpy, &shm);
            XSync(dpy, False);
        }
        if (image != nullptr) {
            if (shared_memory) {
                image->data = nullptr; // the segment is not the image's to free
                shmdt(shm.shmaddr);
            }
            XDestroyImage(image);
        }
        image = nullptr;
        shared_memory = false;
        shm = XShmSegmentInfo{};
    }

    // The game's client area has one size at a time: the window manager may not resize it.
    void set_size_hints(core::Size size) {
        XSizeHints* hints = XAllocSizeHints();
        if (hints == nullptr) {
            throw std::runtime_error("out of memory for the window's size hints");
        }
        hints->flags = PMinSize | PMaxSize | PBaseSize;
        hints->min_width = hints->max_width = hints->base_width = size.width;
        hints->min_height = hints->max_height = hints->base_height = size.height;
        if (undecorated) {
            hints->flags |= USPosition | PPosition;
            hints->x = 0;
            hints->y = 0;
        }
        XSetWMNormalHints(display.get(), window, hints);
        XFree(hints);
    }

    void set_properties(const std::string& title, core::Size size) {
        Display* dpy = display.get();
        XStoreName(dpy, window, title.c_str());
        XChangeProperty(dpy, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        std::string res_name = "norvane-sim";
        std::string res_class = title;
        XClassHint class_hint{res_name.data(), res_class.data()};
        XSetClassHint(dpy, window, &class_hint);

        set_size_hints(size);

        if (undecorated) {
            // flags = MWM_HINTS_DECORATIONS, decorations = none.
            const std::array<long, 5> motif{2, 0, 0, 0, 0};
            const Atom motif_atom = atom("_MOTIF_WM_HINTS");
            XChangeProperty(dpy, window, motif_atom, motif_atom, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif.data()), 5);
        }
        const long pid = ::getpid();
        XChangeProperty(dpy, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        wm_delete_window = atom("WM_DELETE_WINDOW");
        XSetWMProtocols(dpy, window, &wm_delete_window, 1);
    }

    void create_image(Visual* visual, int depth, core::Size size) {
        Display* dpy = display.get();
        const auto width = static_cast<unsigned>(size.width);
        const auto height = static_cast<unsigned>(size.height);
        if (XShmQueryExtension(dpy) == True) {
            image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm, width,
                                    height);
        }
        if (image != nullptr) {
            shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                               IPC_CREAT | 0600);
            void* address = shm.shmid >= 0 ? shmat(shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (address != reinterpret_cast<void*>(-1)) {
                shm.shmaddr = image->data = static_cast<char*>(address);
                shm.readOnly = False;
                x_error_seen = false;
                const auto previous = XSetErrorHandler(record_x_error);
                const bool attached = XShmAttach(dpy, &shm) == True;
                XSync(dpy, False);
                XSetErrorHandler(previous);
                shared_memory = attached && !x_error_seen;
                if (!shared_memory) {
                    shmdt(address);
                }
            }
            if (shm.shmid >= 0) {
                shmctl(shm.shmid, IPC_RMID, nullptr); // freed once both sides detach
            }
            if (!shared_memory) {
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
            }
        }
        if (image == nullptr) {
            // A remote display: plain XPutImage from a buffer of our own.
            const int bytes_per_line = static_cast<int>(width) * 4;
            auto* data =
                static_cast<char*>(std::calloc(static_cast<std::size_t>(bytes_per_line) * height, 1));
            if (data == nullptr) {
                throw std::runtime_error("out of memory for the window's frame");
            }
            image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, width, height,
                                 32, bytes_per_line);
            if (image == nullptr) {
                std::free(data);
                throw std::runtime_error("cannot create the window's frame image");
            }
        }
        if (image->bits_per_pixel != 32 || image->red_mask != 0xff0000 || image->green_mask != 0xff00 ||
            image->blue_mask != 0xff || image->byte_order != LSBFirst) {
            throw std::runtime_error(
                "the display's default visual is not 24-bit true colour in 32-bit pixels");
        }
    }
};

X11GameWindow::X11GameWindow(core::Size client_size, const std::string& title)
    : impl_(std::make_unique<Impl>()), client_size_(client_size) {
    impl_->display.reset(XOpenDisplay(nullptr));
    Display* dpy = impl_->display.get();
    if (dpy == nullptr) {
        const char* name = std::getenv("DISPLAY");
        throw std::runtime_error(std::string("cannot open the X display '") + (name != nullptr ? name : "") +
                                 "'");
    }
    const int screen = DefaultScreen(dpy);
    const core::Size screen_size{DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
    if (client_size.width > screen_size.width || client_size.height > screen_size.height) {
        throw std::runtime_error("a " + std::to_string(client_size.width) + "x" +
                                 std::to_string(client_size.height) + " window does not fit the " +
                                 std::to_string(screen_size.width) + "x" +
                                 std::to_string(screen_size.height) + " screen");
    }
    const bool undecorated = client_size.width + frame_allowance_width > screen_size.width ||
                             client_size.height + frame_allowance_height > screen_size.height;

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy, screen);
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;
    impl_->window =
        XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(client_size.width),
                      static_cast<unsigned>(client_size.height), 0, DefaultDepth(dpy, screen), InputOutput,
                      DefaultVisual(dpy, screen), CWBackPixel | CWEventMask, &attributes);
    impl_->undecorated = undecorated;
    impl_->set_properties(title, client_size);
    impl_->gc = XCreateGC(dpy, impl_->window, 0, nullptr);
    impl_->create_image(DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), client_size);

    XMapWindow(dpy, impl_->window);
    XEvent event;
    do {
        XMaskEvent(dpy, StructureNotifyMask, &event);
    } while (event.type != MapNotify || event.xmap.window != impl_->window);
}

X11GameWindow::~X11GameWindow() = default;

int X11GameWindow::connection_fd() const {
    return ConnectionNumber(impl_->display.get());
}

unsigned long X11GameWindow::id() const {
    return impl_->window;
}

bool X11GameWindow::has_queued_events() const {
    return XEventsQueued(impl_->display.get(), QueuedAlready) > 0;
}

std::optional<WindowEvent> X11GameWindow::poll_event() {
    Display* dpy = impl_->display.get();
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                return WindowEvent{event.type == ButtonPress ? WindowEventKind::press
                                                             : WindowEventKind::release,
                                   {event.xbutton.x, event.xbutton.y}};
            }
            break;
        case MotionNotify: {
            // Only the latest position of a burst matters; stop at anything that is not motion.
            XEvent next;
            while (XEventsQueued(dpy, QueuedAlready) > 0) {
                XPeekEvent(dpy, &next);
                if (next.type != MotionNotify) {
                    break;
                }
                XNextEvent(dpy, &event);
            }
            return WindowEvent{WindowEventKind::move, {event.xmotion.x, event.xmotion.y}};
        }
        case Expose:
            if (event.xexpose.count == 0) {
                return WindowEvent{WindowEventKind::expose, {}};
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == impl_->wm_delete_window) {
                return WindowEvent{WindowEventKind::close, {}};
            }
            break;
        case DestroyNotify:
            return WindowEvent{WindowEventKind::close, {}};
        default:
            break;
        }
    }
    return std::nullopt;
}

void X11GameWindow::resize(core::Size client_size) {
    Display* dpy = impl_->display.get();
    const int screen = DefaultScreen(dpy);
    if (client_size.width > DisplayWidth(dpy, screen) || client_size.height > DisplayHeight(dpy, screen)) {
        throw std::runtime_error("a " + std::to_string(client_size.width) + "x" +
                                 std::to_string(client_size.height) + " window does not fit the screen");
    }
    // The hints first: a window manager holds the window to the size they allow.
    impl_->set_size_hints(client_size);
    XResizeWindow(dpy, impl_->window, static_cast<unsigned>(client_size.width),
                  static_cast<unsigned>(client_size.height));
    impl_->release_image();
    impl_->create_image(DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), client_size);
    client_size_ = client_size;
    XSync(dpy, False);
}

void X11GameWindow::present(const cv::Mat& bgr) {
    if (bgr.cols != client_size_.width || bgr.rows != client_size_.height || bgr.type() != CV_8UC3) {
        throw std::invalid_argument("a frame must be 8-bit BGR of the window's client size");
    }
    XImage* image = impl_->image;
    cv::Mat target(client_size_.height, client_size_.width, CV_8UC4, image->data,
                   static_cast<std::size_t>(image->bytes_per_line));
    cv::cvtColor(bgr, target, cv::COLOR_BGR2BGRA);
    Display* dpy = impl_->display.get();
    const auto width = static_cast<unsigned>(client_size_.width);
    const auto height = static_cast<unsigned>(client_size_.height);
    if (impl_->shared_memory) {
        XShmPutImage(dpy, impl_->window, impl_->gc, image, 0, 0, 0, 0, width, height, False);
    } else {
        XPutImage(dpy, impl_->window, impl_->gc, image, 0, 0, 0, 0, width, height);
    }
    // The server reads the shared segment asynchronously: the next frame may only be written after this.
    XSync(dpy, False);
}

} // namespace gemsight::sim::x11
