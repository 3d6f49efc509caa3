// Event loop of the game's X11 window.
#include "sim/x11/game_window_loop.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gemsight::sim::x11 {
namespace {

class ScreenState {
public:
    ScreenState(GameHost& host, X11GameWindow& window, const LoopCallbacks& callbacks)
        : host_(host), window_(window), callbacks_(callbacks) {}

    // Redraws when the view changed (or `force`), reports the model when it changed.
    void refresh(bool force) {
        std::string view = host_.view_key();
        if (force || view != view_) {
            window_.present(host_.render(window_.client_size()));
            view_ = std::move(view);
        }
        nlohmann::ordered_json truth = host_.truth();
        if (truth != truth_) {
            truth_ = std::move(truth);
            if (callbacks_.on_model_change) {
                callbacks_.on_model_change(truth_);
            }
        }
    }

private:
    GameHost& host_;
    X11GameWindow& window_;
    const LoopCallbacks& callbacks_;
    std::string view_;
    nlohmann::ordered_json truth_;
};

bool readable(const pollfd& fd) {
    return (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace

LoopEnd run_game_window(GameHost& host, X11GameWindow& window, int stop_fd, const LoopCallbacks& callbacks) {
    host.set_client_size(window.client_size());
    ScreenState screen(host, window, callbacks);
    screen.refresh(true);
    // Mapped is not yet viewable: a window manager maps its frame after the client. The first
    // exposure means the frame is up and input reaches the window.
    bool ready = false;
    for (;;) {
        bool expose = false;
        bool input = false;
        while (const auto event = window.poll_event()) {
            switch (event->kind) {
            case WindowEventKind::press:
                host.on_pointer(PointerAction::press, event->client);
                input = true;
                break;
            case WindowEventKind::release:
                host.on_pointer(PointerAction::release, event->client);
                input = true;
                break;
            case WindowEventKind::move:
                host.on_pointer(PointerAction::move, event->client);
                input = true;
                break;
            case WindowEventKind::expose:
                expose = true;
                break;
            case WindowEventKind::close:
                return LoopEnd::window_closed;
            }
        }
        if (input && callbacks.after_input && callbacks.after_input()) {
            host.set_client_size(window.client_size());
            expose = true;
        }
        if (expose || input) {
            screen.refresh(expose);
        }
        if (expose && !ready) {
            ready = true;
            if (callbacks.on_ready) {
                callbacks.on_ready();
            }
        }
        // Presenting a frame waits for the server and reads whatever input arrived meanwhile into
        // Xlib's queue: handle that before sleeping on the socket, or it waits for the next event.
        if (window.has_queued_events()) {
            continue;
        }
        // A delayed answer to a click shows without any input: wake for it.
        int timeout_ms = -1;
        if (const auto change = host.next_display_change()) {
            const auto until = *change - std::chrono::steady_clock::now();
            timeout_ms = static_cast<int>(
                std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(until).count()));
        }
        std::array<pollfd, 2> fds{pollfd{window.connection_fd(), POLLIN, 0}, pollfd{stop_fd, POLLIN, 0}};
        const int ready_count = ::poll(fds.data(), fds.size(), timeout_ms);
        if (ready_count == 0) {
            screen.refresh(false);
            continue;
        }
        if (ready_count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
        }
        if (readable(fds[1])) {
            return LoopEnd::stop_signal;
        }
    }
}

} // namespace gemsight::sim::x11
