// Display check, scratch directories, the state-file watcher and the game window process.
#include "live_game_fixture.hpp"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace gemsight::testing {

std::optional<std::string> display_unavailable_reason() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return "DISPLAY is not set";
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::string("the X display '") + name + "' does not answer";
    }
    XCloseDisplay(display);
    return std::nullopt;
}

bool display_promised() {
    const char* provided = std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED");
    return provided != nullptr && std::string(provided) == "1";
}

std::string norvane_sim_path() {
    return NORVANE_SIM_PATH;
}

std::string gemsight_tool_path() {
    return GEMSIGHT_TOOL_PATH;
}

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("gemsight-live-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

StateFile::StateFile(std::filesystem::path path) : path_(std::move(path)) {
    inotify_fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_fd_ < 0 ||
        inotify_add_watch(inotify_fd_, path_.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
    }
}

StateFile::~StateFile() {
    ::close(inotify_fd_);
}

nlohmann::json StateFile::read() const {
    std::ifstream in(path_);
    if (!in) {
        return nullptr;
    }
    // The game replaces the file by rename, so what is open here is always whole.
    return nlohmann::json::parse(in);
}

nlohmann::json StateFile::wait_for(const std::function<bool(const nlohmann::json&)>& accept,
                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Drain first, then look: a replacement after the look wakes the next poll.
        std::array<char, 4096> events{};
        while (::read(inotify_fd_, events.data(), events.size()) > 0) {
        }
        if (auto state = read(); !state.is_null() && accept(state)) {
            return state;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return nullptr;
        }
        pollfd fd{inotify_fd_, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

SimWindow::SimWindow(const SimWindowOptions& options) {
    state_ = std::make_unique<StateFile>(dir_.path() / "state.json");
    std::vector<std::string> argv{norvane_sim_path(),
                                  "window",
                                  "--resolution",
                                  std::to_string(options.resolution.width) + "x" +
                                      std::to_string(options.resolution.height),
                                  "--seed",
                                  std::to_string(options.seed),
                                  "--count",
                                  std::to_string(options.count),
                                  "--screen",
                                  options.screen,
                                  "--state-file",
                                  state_->path().string(),
                                  "--data",
                                  std::string(GEMSIGHT_SOURCE_DIR) + "/resources/data/v2"};
    argv.insert(argv.end(), options.extra_args.begin(), options.extra_args.end());
    process_ = std::make_unique<ChildProcess>(argv, options.environment);
    const auto ready = process_->read_line(20s);
    if (!ready || ready->rfind("ready:", 0) != 0) {
        throw std::runtime_error("norvane-sim window did not come up: " + process_->error_output());
    }
    initial_ = state_->read();
}

std::optional<int> SimWindow::stop(int signal_number) {
    process_->send_signal(signal_number);
    return process_->wait_exit(10s);
}

} // namespace gemsight::testing
