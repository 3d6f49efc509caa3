// Turns SIGINT and SIGTERM into a call on an ordinary thread, so shutdown runs the normal way (POSIX).
#include "app/signal_watcher.hpp"

#include "logging/logger.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace gemsight::app {
namespace {

// The handler may only write to a pipe; the watcher thread reads it. One watcher per process.
int signal_pipe[2] = {-1, -1};
constexpr char STOP_BYTE = 0;

void on_signal_handler(int signal_number) {
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal_number);
    (void)!::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

} // namespace

SignalWatcher::SignalWatcher(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
    if (::pipe2(signal_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2 failed: ") + std::strerror(errno));
    }
    struct sigaction action {};
    action.sa_handler = &on_signal_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    thread_ = std::thread([this] {
        for (;;) {
            char byte = STOP_BYTE;
            const ssize_t n = ::read(signal_pipe[0], &byte, 1);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || byte == STOP_BYTE) {
                return;
            }
            logging::logger().info("Received signal {}, shutting down", strsignal(byte));
            on_signal_(byte);
        }
    });
}

SignalWatcher::~SignalWatcher() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    const char stop = STOP_BYTE;
    (void)!::write(signal_pipe[1], &stop, 1);
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

} // namespace gemsight::app
