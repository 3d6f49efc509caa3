// The stop-signal watcher on Linux: a thread waiting in poll() on a signalfd and a wake-up eventfd.
#include "gemsight_tool/stop_on_signal.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include <signal.h>

#include <thread>

namespace gemsight::tool {

struct StopOnSignal::Watch {
    sigset_t previous_mask_{};
    int signal_fd_ = -1;
    int wake_fd_ = -1;
    std::thread watcher_;

    explicit Watch(core::StopEvent& stop_event);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

StopOnSignal::StopOnSignal(core::StopEvent& stop_event) : watch_(std::make_unique<Watch>(stop_event)) {}

StopOnSignal::~StopOnSignal() = default;

StopOnSignal::Watch::Watch(core::StopEvent& stop_event) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, &previous_mask_) != 0) {
        throw std::runtime_error("cannot block SIGINT and SIGTERM");
    }
    signal_fd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signal_fd_ < 0 || wake_fd_ < 0) {
        const int error = errno;
        if (signal_fd_ >= 0) {
            ::close(signal_fd_);
        }
        if (wake_fd_ >= 0) {
            ::close(wake_fd_);
        }
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
        throw std::runtime_error(std::string("cannot watch the stop signals: ") + std::strerror(error));
    }
    watcher_ = std::thread([this, &stop_event] {
        for (;;) {
            std::array<pollfd, 2> fds{pollfd{signal_fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                signalfd_siginfo info{};
                while (::read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                    stop_event.set();
                }
            }
        }
    });
}

StopOnSignal::Watch::~Watch() {
    const std::uint64_t one = 1;
    if (::write(wake_fd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        // An eventfd write only fails on overflow, which one write cannot cause.
    }
    watcher_.join();
    ::close(signal_fd_);
    ::close(wake_fd_);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

} // namespace gemsight::tool
