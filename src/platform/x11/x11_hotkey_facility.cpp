// Global hotkeys on X11: XGrabKey on the root window, read on a thread with its own connection.
#include "platform/x11/x11_hotkey_facility.hpp"

#include "logging/logger.hpp"
#include "platform/x11/x11_connection_loss.hpp"
#include "platform/x11/x11_key_grab.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace gemsight::platform::x11 {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A pipe whose write end wakes the event thread out of poll().
class WakePipe {
public:
    WakePipe() {
        if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error(std::string("cannot create a wake pipe: ") + std::strerror(errno));
        }
    }
    ~WakePipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    [[nodiscard]] int read_end() const { return fds_[0]; }
    void wake() const {
        const char byte = 1;
        // A full pipe already wakes the reader, so a failed write loses nothing.
        (void)!write(fds_[1], &byte, 1);
    }
    void drain() const {
        std::array<char, 64> buffer{};
        while (read(fds_[0], buffer.data(), buffer.size()) > 0) {
        }
    }

private:
    std::array<int, 2> fds_{-1, -1};
};

struct BoundKey {
    std::string text;
    KeyCombination combination;
    std::optional<X11Key> key; // the grab held now; none while the layout lacks the key or another holds it
    core::HotkeyHandler handler;
    bool missing = false; // the layout lacks the key, and the player has been told
};

// The modifier bits of the core protocol; an event's state also carries the group above them.
constexpr unsigned int CORE_MODIFIERS =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

} // namespace

class X11HotkeyFacility::EventThread {
public:
    explicit EventThread(DisplayPtr display) : display_(std::move(display)) {
        watch_connection_loss(display_.get());
        read_lock_modifiers();
        watch_keyboard_changes();
        // A held key repeats; with detectable auto-repeat the repeats come as presses without the
        // releases in between, so a key still down can be told from a new press.
        Bool detectable = False;
        if (XkbSetDetectableAutoRepeat(display_.get(), True, &detectable) == False || detectable == False) {
            logging::logger().debug("Hotkeys: the X server has no detectable auto-repeat; repeats are "
                                    "recognised by their paired release instead");
        }
        thread_ = std::thread([this] { run(); });
    }

    // Must not run on the event thread itself (see X11HotkeyFacility::unbind_all).
    ~EventThread() {
        request_stop();
        thread_.join();
    }
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    [[nodiscard]] bool is_current_thread() const { return thread_.get_id() == std::this_thread::get_id(); }

    // The loop ungrabs every key and closes the connection as it ends.
    void request_stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.wake();
    }

    // Grabs on the event thread and waits for the verdict.
    bool bind(const std::string& text, const KeyCombination& combination, core::HotkeyHandler handler) {
        auto request = std::make_shared<BindRequest>(BindRequest{text, combination, std::move(handler), {}});
        auto verdict = request->done.get_future();
        if (is_current_thread()) {
            perform(*request);
        } else {
            {
                std::lock_guard lock(mutex_);
                if (finished_) {
                    logging::logger().warning("Cannot bind hotkey \"{}\": the X connection is closed", text);
                    return false;
                }
                requests_.push_back(request);
            }
            wake_.wake();
        }
        return verdict.get();
    }

private:
    struct BindRequest {
        std::string text;
        KeyCombination combination;
        core::HotkeyHandler handler;
        std::promise<bool> done;
    };

    void run() {
        Display* display = display_.get();
        const int x_fd = ConnectionNumber(display);
        for (;;) {
            std::deque<std::shared_ptr<BindRequest>> requests;
            bool stopping = false;
            {
                std::lock_guard lock(mutex_);
                requests.swap(requests_);
                stopping = stopping_;
            }
            for (const auto& request : requests) {
                perform(*request);
            }
            if (stopping) {
                break;
            }
            bool keyboard_changed = false;
            while (XPending(display) > 0) {
                XEvent event{};
                XNextEvent(display, &event);
                if (event.type == KeyPress) {
                    key_pressed(event.xkey);
                } else if (event.type == KeyRelease) {
                    key_released(display, event.xkey);
                } else if (event.type == MappingNotify) {
                    XRefreshKeyboardMapping(&event.xmapping);
                    keyboard_changed = keyboard_changed || event.xmapping.request != MappingPointer;
                } else if (xkb_event_base_ >= 0 && event.type == xkb_event_base_) {
                    keyboard_changed = true;
                }
            }
            if (connection_lost(display)) {
                break; // already told: the program shuts down
            }
            if (keyboard_changed) {
                // One new layout comes as several events: the keys are placed again once for all.
                regrab_for_new_layout();
            }
            if (XQLength(display) > 0) {
                // The round trips above (placing the keys again) read events into Xlib's queue, where
                // poll() would not see them.
                continue;
            }
            std::array<pollfd, 2> fds{pollfd{x_fd, POLLIN, 0}, pollfd{wake_.read_end(), POLLIN, 0}};
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                logging::logger().error("Hotkey event loop stopped: poll failed: {}", std::strerror(errno));
                break;
            }
            if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
                // Reading lets Xlib meet the closed connection, so the loss is told like any other.
                XPending(display);
                if (!connection_lost(display)) {
                    logging::logger().error("Hotkey event loop stopped: the X server closed the connection");
                }
                break;
            }
            wake_.drain();
        }
        const bool lost = connection_lost(display);
        for (const auto& bound : bound_) {
            if (bound.key && !lost) {
                ungrab_key_variants(display, *bound.key, variants_);
            }
        }
        bound_.clear();
        if (lost) {
            // Closing a connection whose server has gone waits for ever for its answer: it is left as is.
            static_cast<void>(display_.release());
        }
        display_.reset();
        std::lock_guard lock(mutex_);
        finished_ = true;
        for (const auto& request : requests_) {
            request->done.set_value(false);
        }
        requests_.clear();
    }

    void perform(BindRequest& request) {
        const auto& log = logging::logger();
        const X11KeyLookup lookup = lookup_x11_key(display_.get(), request.combination);
        if (!lookup.key) {
            log.warning("Cannot bind hotkey \"{}\": {}", request.text, lookup.error);
            request.done.set_value(false);
            return;
        }
        const int error = grab_key_variants(display_.get(), *lookup.key, variants_);
        if (error == BadAccess) {
            log.warning(KEY_TAKEN_WARNING, request.text);
            request.done.set_value(false);
            return;
        }
        if (error != 0) {
            log.warning("Cannot bind hotkey \"{}\": {}", request.text, x11_error_text(display_.get(), error));
            request.done.set_value(false);
            return;
        }
        bound_.push_back(
            BoundKey{request.text, request.combination, *lookup.key, std::move(request.handler), false});
        request.done.set_value(true);
    }

    void read_lock_modifiers() {
        variants_ = lock_variants(display_.get());
        lock_bits_ = lock_bits(display_.get());
        for (const unsigned int variant : variants_) {
            lock_bits_ |= variant;
        }
    }

    // A new layout (setxkbmap, a keyboard plugged in) or another active group moves symbols to other
    // keys and levels: the server says so with the keyboard extension's events, or a core
    // MappingNotify on a server without it.
    void watch_keyboard_changes() {
        Display* display = display_.get();
        int opcode = 0;
        int error_base = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        if (XkbQueryExtension(display, &opcode, &xkb_event_base_, &error_base, &major, &minor) == False) {
            xkb_event_base_ = -1;
            return;
        }
        const unsigned int map_events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, map_events, map_events);
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    }

    // Places every bound key again in the keyboard's current layout and group. A key whose place did
    // not change keeps its grab; a key the layout lacks is released and warned about, and comes back
    // with a later layout that has it.
    void regrab_for_new_layout() {
        Display* display = display_.get();
        const auto& log = logging::logger();
        const std::vector<unsigned int> old_variants = variants_;
        read_lock_modifiers();
        const bool locks_changed = old_variants != variants_;
        log.debug("Hotkeys: the keyboard changed; placing {} keys again", bound_.size());
        for (auto& bound : bound_) {
            const X11KeyLookup lookup = lookup_x11_key(display, bound.combination);
            if (bound.key && lookup.key == bound.key && !locks_changed) {
                continue;
            }
            if (bound.key) {
                ungrab_key_variants(display, *bound.key, old_variants);
                bound.key.reset();
            }
            if (!lookup.key) {
                if (!bound.missing) {
                    log.warning("Hotkey \"{}\" no longer works: {}", bound.text, lookup.error);
                }
                bound.missing = true;
                continue;
            }
            bound.missing = false;
            const int error = grab_key_variants(display, *lookup.key, variants_);
            if (error == BadAccess) {
                log.warning(KEY_TAKEN_WARNING, bound.text);
            } else if (error != 0) {
                log.warning("Cannot bind hotkey \"{}\": {}", bound.text, x11_error_text(display, error));
            } else {
                bound.key = lookup.key;
                log.debug("Hotkey \"{}\" follows the keyboard layout: key code {}, modifiers {:#x}",
                          bound.text, lookup.key->keycode, lookup.key->modifiers);
            }
        }
        forget_released_keys(display);
    }

    // A key released while its grab was being placed again sends its release elsewhere: only keys still
    // down stay held. A key held through the change (the first synthetic press announces a new keyboard)
    // must stay held, or its next repeat would count as a new press.
    void forget_released_keys(Display* display) {
        char keys[32] = {};
        XQueryKeymap(display, keys);
        for (auto held = held_.begin(); held != held_.end();) {
            const unsigned int keycode = held->first;
            const bool down = keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
            held = down ? std::next(held) : held_.erase(held);
        }
    }

    // One physical press is one action, however long the key is held.
    void key_pressed(const XKeyEvent& event) {
        const auto [held, first_press] = held_.try_emplace(event.keycode, 0);
        if (!first_press) {
            ++held->second;
            return;
        }
        dispatch(event);
    }

    void key_released(Display* display, const XKeyEvent& event) {
        // Without detectable auto-repeat, a repeat is a release and a press with the same time.
        if (XPending(display) > 0) {
            XEvent next{};
            XPeekEvent(display, &next);
            if (next.type == KeyPress && next.xkey.keycode == event.keycode && next.xkey.time == event.time) {
                XNextEvent(display, &next);
                key_pressed(next.xkey);
                return;
            }
        }
        const auto held = held_.find(event.keycode);
        if (held == held_.end()) {
            return;
        }
        if (held->second > 0) {
            logging::logger().debug("Hotkey key {} released; {} repeats while it was held were ignored",
                                    event.keycode, held->second);
        }
        held_.erase(held);
    }

    void dispatch(const XKeyEvent& event) {
        const unsigned int modifiers = event.state & CORE_MODIFIERS & ~lock_bits_;
        for (const auto& bound : bound_) {
            if (!bound.key || bound.key->keycode != event.keycode || bound.key->modifiers != modifiers) {
                continue;
            }
            try {
                bound.handler(bound.text);
            } catch (const std::exception& e) {
                logging::logger().error("Hotkey \"{}\" handler failed: {}", bound.text, e.what());
            } catch (...) {
                logging::logger().error("Hotkey \"{}\" handler failed", bound.text);
            }
            return;
        }
        logging::logger().debug(
            "Hotkeys: key code {} with modifiers {:#x} pressed, which no hotkey is bound to", event.keycode,
            modifiers);
    }

    DisplayPtr display_;
    std::vector<unsigned int> variants_;
    unsigned int lock_bits_ = 0; // every lock modifier, which a grab and a press ignore
    int xkb_event_base_ = -1;    // -1 without the keyboard extension
    WakePipe wake_;
    std::vector<BoundKey> bound_;      // event thread only
    std::map<unsigned int, int> held_; // keycodes down now, with the repeats seen; event thread only
    std::mutex mutex_;
    std::deque<std::shared_ptr<BindRequest>> requests_;
    bool stopping_ = false;
    bool finished_ = false; // the loop has ended; no request will be served
    std::thread thread_;
};

X11HotkeyFacility::X11HotkeyFacility(std::string display_name) : display_name_(std::move(display_name)) {}

X11HotkeyFacility::~X11HotkeyFacility() {
    unbind_all();
    retired_thread_.reset();
}

bool X11HotkeyFacility::bind(const std::string& key, core::HotkeyHandler handler) {
    const auto& log = logging::logger();
    const auto combination = parse_key_combination(key);
    if (!combination) {
        log.warning("Cannot bind hotkey \"{}\": not a key combination", key);
        return false;
    }
    if (retired_thread_ && !retired_thread_->is_current_thread()) {
        retired_thread_.reset();
    }
    if (!event_thread_) {
        DisplayPtr display(XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str()));
        if (!display) {
            log.warning("Cannot bind hotkey \"{}\": cannot open X display \"{}\"", key,
                        display_name_.empty() ? XDisplayName(nullptr) : display_name_.c_str());
            return false;
        }
        event_thread_ = std::make_unique<EventThread>(std::move(display));
    }
    return event_thread_->bind(key, *combination, std::move(handler));
}

void X11HotkeyFacility::unbind_all() {
    if (event_thread_ && event_thread_->is_current_thread()) {
        // Called by a handler: the loop ends once the handler returns, and is joined later.
        event_thread_->request_stop();
        retired_thread_ = std::move(event_thread_);
        return;
    }
    event_thread_.reset();
    if (retired_thread_ && !retired_thread_->is_current_thread()) {
        retired_thread_.reset();
    }
}

} // namespace gemsight::platform::x11
