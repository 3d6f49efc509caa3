// Runs the real gemsight binary in a private root directory and talks plain HTTP to it.
#include "e2e/gemsight_process.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gemsight::e2e {
namespace fs = std::filesystem;

namespace {

std::runtime_error os_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

PrivateRoot::PrivateRoot() {
    static std::atomic<int> counter{0};
    dir_ = fs::path(GEMSIGHT_BINARY_DIR) / "e2e-roots" /
           ("run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The program and the web view module it loads from its own directory.
    for (const char* name : {"gemsight", "libgemsight_webview.so"}) {
        const fs::path built = fs::path(GEMSIGHT_BINARY_DIR) / "bin" / name;
        if (!fs::exists(built)) {
            continue;
        }
        std::error_code ec;
        fs::create_hard_link(built, dir_ / name, ec);
        if (ec) {
            fs::copy_file(built, dir_ / name);
        }
    }
    fs::create_directory_symlink(fs::path(GEMSIGHT_SOURCE_DIR) / "resources", dir_ / "resources");
}

PrivateRoot::~PrivateRoot() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

GemsightProcess::GemsightProcess(const LaunchOptions& options) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string::npos) {
            env[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : env) {
        env_strings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& s : env_strings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::string exe = options.executable.string();
    std::string cwd = options.working_dir.string();

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw os_error("pipe2");
    }
    // The tests read the program's output only when they look for a line, and a whole scan at DEBUG
    // writes more than a pipe's default 64 KiB: a full pipe would block the program mid-scan. The
    // largest buffer the system grants (1 MiB unless raised) holds several scans.
    (void)::fcntl(pipe_fds[0], F_SETPIPE_SZ, 1 << 20);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw os_error("fork");
    }
    if (pid_ == 0) {
        // A test that dies must not leave the program running (and holding a window) behind it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
        if (::chdir(cwd.c_str()) != 0) {
            ::_exit(126);
        }
        char* argv[] = {exe.data(), nullptr};
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    stderr_fd_ = pipe_fds[0];
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) {
        throw os_error("pidfd_open");
    }
}

GemsightProcess::~GemsightProcess() {
    if (!exit_code_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
    if (stderr_fd_ >= 0) {
        ::close(stderr_fd_);
    }
}

bool GemsightProcess::read_some(std::chrono::milliseconds timeout) {
    if (stderr_fd_ < 0) {
        return false;
    }
    pollfd pfd{stderr_fd_, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(stderr_fd_, buffer, sizeof buffer);
    if (n <= 0) {
        ::close(stderr_fd_);
        stderr_fd_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> GemsightProcess::wait_for_line(const std::regex& pattern,
                                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::size_t end = output_.find('\n', scanned_);
        while (end != std::string::npos) {
            const std::string line = output_.substr(scanned_, end - scanned_);
            scanned_ = end + 1;
            std::smatch match;
            if (std::regex_search(line, match, pattern)) {
                return match.size() > 1 ? match[1].str() : match[0].str();
            }
            end = output_.find('\n', scanned_);
        }
        if (!read_some(std::chrono::milliseconds(remaining_ms(deadline)))) {
            return std::nullopt;
        }
    }
}

std::optional<std::uint16_t> GemsightProcess::wait_for_port(std::chrono::milliseconds timeout) {
    const auto port = wait_for_line(std::regex(R"(Listening on http://\S+:(\d+))"), timeout);
    if (!port) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(std::stoi(*port));
}

std::optional<int> GemsightProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (exit_code_) {
        return exit_code_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd pfd{pidfd_, POLLIN, 0};
    // Drain stderr while waiting so the process never blocks on a full pipe.
    while (::poll(&pfd, 1, 0) == 0) {
        if (remaining_ms(deadline) == 0) {
            return std::nullopt;
        }
        if (stderr_fd_ >= 0) {
            read_some(std::chrono::milliseconds(std::min(remaining_ms(deadline), 100)));
        } else {
            ::poll(&pfd, 1, remaining_ms(deadline));
        }
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    while (read_some(std::chrono::milliseconds(1000))) {
    }
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
}

void GemsightProcess::send_signal(int signal_number) const {
    ::kill(pid_, signal_number);
}

HttpReply http_request(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& host) {
    return http_send(port, method, target, HttpRequestExtras{.host = host});
}

HttpReply http_send(std::uint16_t port, const std::string& method, const std::string& target,
                    const HttpRequestExtras& extras) {
    const std::string& host = extras.host;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    HttpReply reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request =
            method + " " + target + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
            "\r\nContent-Length: " + std::to_string(extras.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : extras.headers) {
            request += name + ": " + value + "\r\n";
        }
        request += "\r\n" + extras.body;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            std::string raw;
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                raw.append(buffer, static_cast<std::size_t>(n));
            }
            const auto header_end = raw.find("\r\n\r\n");
            if (raw.starts_with("HTTP/1.1 ") && header_end != std::string::npos) {
                reply.status = std::stoi(raw.substr(9, 3));
                reply.body = raw.substr(header_end + 4);
            }
        }
    }
    ::close(fd);
    return reply;
}

} // namespace gemsight::e2e
