// Signal set-up, the X11 window and the state file of `norvane-sim window`.
#include "sim/app/window_command.hpp"

#include "sim/app/state_file.hpp"
#include "sim/app/window_options.hpp"
#include "sim/host/game_host.hpp"
#include "sim/host/norvane_title.hpp"
#include "sim/x11/game_window_loop.hpp"
#include "sim/x11/x11_game_window.hpp"

#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace gemsight::sim {
namespace {

// SIGTERM and SIGINT arrive as readable data on a descriptor, so the event loop sees them in its
// poll() instead of in an asynchronous handler. Blocking them first also covers threads started
// later (OpenCV's workers), which inherit the mask.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGINT);
        if (pthread_sigmask(SIG_BLOCK, &set_, &previous_) != 0) {
            throw std::runtime_error("cannot block the stop signals");
        }
        fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
        if (fd_ < 0) {
            const int error = errno;
            pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
            throw std::runtime_error(std::string("signalfd failed: ") + std::strerror(error));
        }
    }
    ~StopSignals() {
        // Consume what arrived, or unblocking would deliver it and kill the process after all.
        signalfd_siginfo info{};
        while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        ::close(fd_);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    [[nodiscard]] int fd() const { return fd_; }

private:
    sigset_t set_{};
    sigset_t previous_{};
    int fd_ = -1;
};

} // namespace

int run_window_command(const std::vector<std::string>& args, std::ostream& out) {
    const WindowOptions options = parse_window_options(args);
    const core::Size resolution = options.resolution;
    const std::optional<std::filesystem::path>& state_file = options.state_file;

    const StopSignals stop_signals;
    GameHost host(make_window_game(options), make_window_renderer(options), resolution, options.faults);
    start_latency(host, options);
    x11::X11GameWindow window(resolution, game_window_title);

    x11::LoopCallbacks callbacks;
    callbacks.on_model_change = [&](const nlohmann::ordered_json& truth) {
        if (state_file) {
            write_state_file(*state_file, truth);
        }
    };
    callbacks.after_input = [&, resized = false]() mutable {
        if (!options.resize_after || resized ||
            host.clicks_received() < static_cast<std::uint64_t>(options.resize_after->clicks)) {
            return false;
        }
        resized = true;
        window.resize(options.resize_after->size);
        return true;
    };
    callbacks.on_ready = [&] {
        out << "ready: window 0x" << std::hex << window.id() << std::dec << " " << resolution.width << "x"
            << resolution.height << std::endl;
    };
    x11::run_game_window(host, window, stop_signals.fd(), callbacks);
    if (state_file) {
        write_state_file(*state_file, host.truth());
    }
    return 0;
}

} // namespace gemsight::sim
