// Test child processes: fork/exec, a pipe for standard output, a pidfd to await the exit.
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gemsight::testing {
namespace {

int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment) {
    if (argv.empty()) {
        throw std::invalid_argument("no program to run");
    }
    static int counter = 0;
    stderr_path_ = (std::filesystem::temp_directory_path() / ("gemsight-child-" + std::to_string(::getpid()) +
                                                              "-" + std::to_string(++counter) + ".err"))
                       .string();
    std::array<int, 2> out{};
    if (::pipe2(out.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
        // The test runner may block signals; the child starts with the default mask.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    stdout_fd_ = out[0];
    pidfd_ = open_pidfd(pid_);
}

ChildProcess::~ChildProcess() {
    if (!exit_code_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
    if (stdout_fd_ >= 0) {
        ::close(stdout_fd_);
    }
    std::error_code ignored;
    std::filesystem::remove(stderr_path_, ignored);
}

bool ChildProcess::read_some(std::chrono::milliseconds timeout) {
    if (stdout_closed_) {
        return false;
    }
    pollfd fd{stdout_fd_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(stdout_fd_, buffer.data(), buffer.size());
    if (got <= 0) {
        stdout_closed_ = true;
        return false;
    }
    output_.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto newline = output_.find('\n', consumed_);
        if (newline != std::string::npos) {
            std::string line = output_.substr(consumed_, newline - consumed_);
            consumed_ = newline + 1;
            return line;
        }
        if (!read_some(std::chrono::milliseconds(remaining_ms(deadline)))) {
            return std::nullopt;
        }
    }
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (exit_code_) {
        return exit_code_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Keep draining standard output so a child writing much never blocks on a full pipe.
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{pidfd_, POLLIN, 0},
                                  pollfd{stdout_closed_ ? -1 : stdout_fd_, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            read_some(std::chrono::milliseconds(0));
        }
        if ((fds[0].revents & POLLIN) != 0) {
            break;
        }
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    while (read_some(std::chrono::milliseconds(0))) {
    }
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
}

void ChildProcess::send_signal(int signal_number) const {
    if (!exit_code_ && pid_ > 0) {
        ::kill(pid_, signal_number);
    }
}

std::string ChildProcess::error_output() const {
    std::ifstream in(stderr_path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace gemsight::testing
