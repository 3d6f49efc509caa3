// Argument parsing, signal set-up and the state file of `norvane-sim window`.
#include "sim/app/window_command.hpp"

#include "sim/app/command_arguments.hpp"
#include "sim/app/render_command.hpp"
#include "sim/app/state_file.hpp"
#include "sim/host/game_host.hpp"
#include "sim/host/norvane_title.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/x11/game_window_loop.hpp"
#include "sim/x11/x11_game_window.hpp"

#include <chrono>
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
    std::vector<std::string> known{"--resolution", "--seed", "--count",  "--state-file",
                                   "--screen",     "--data", "--latency"};
    known.insert(known.end(), fault_option_names.begin(), fault_option_names.end());
    const auto options = parse_options(args, known);
    for (const char* required : {"--resolution", "--seed", "--count"}) {
        if (!options.contains(required)) {
            throw std::invalid_argument(std::string(required) + " is required");
        }
    }
    const core::Size resolution = parse_resolution(options.at("--resolution"));
    InventoryOptions inventory;
    inventory.seed = parse_number<std::uint64_t>("--seed", options.at("--seed"));
    inventory.count = parse_number<int>("--count", options.at("--count"));
    if (inventory.count < 0) {
        throw std::invalid_argument("--count must not be negative");
    }
    const SimFaults faults = parse_fault_options(options, inventory);
    Screen screen = Screen::essence;
    if (options.contains("--screen")) {
        screen = parse_screen(options.at("--screen"));
        if (screen == Screen::other) {
            throw std::invalid_argument("--screen expects essence or delivery, got 'other'");
        }
    }
    std::optional<std::filesystem::path> state_file;
    if (options.contains("--state-file")) {
        state_file = options.at("--state-file");
    }
    const std::filesystem::path data_dir =
        options.contains("--data") ? std::filesystem::path(options.at("--data")) : default_data_dir();

    const StopSignals stop_signals;
    auto data = std::make_shared<const SimGameData>(SimGameData::load(data_dir));
    NorvaneGame game = NorvaneGame::generate(data, inventory);
    game.set_screen(screen);
    GameHost host(std::move(game), nullptr, resolution, faults);
    if (options.contains("--latency")) {
        Latency latency = parse_latency(options.at("--latency"));
        latency.seed = inventory.seed;
        host.set_latency(latency, [] { return std::chrono::steady_clock::now(); });
    }
    x11::X11GameWindow window(resolution, game_window_title);

    x11::LoopCallbacks callbacks;
    callbacks.on_model_change = [&](const nlohmann::ordered_json& truth) {
        if (state_file) {
            write_state_file(*state_file, truth);
        }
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
