// Runs the real gemsight binary in a private root directory and talks plain HTTP to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace gemsight::e2e {

using namespace std::chrono_literals;

// A directory that looks like an installed tree: copies (or hard links) of the binary and its module with
// `resources` beside it, so logs and config.json stay out of the build tree. Removed on destruction.
class PrivateRoot {
public:
    PrivateRoot();
    ~PrivateRoot();
    PrivateRoot(const PrivateRoot&) = delete;
    PrivateRoot& operator=(const PrivateRoot&) = delete;

    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
    [[nodiscard]] std::filesystem::path executable() const { return dir_ / "gemsight"; }

private:
    std::filesystem::path dir_;
};

struct LaunchOptions {
    std::filesystem::path executable;
    std::filesystem::path working_dir;
    // Variables set on top of the test's environment; an empty optional removes the variable.
    std::map<std::string, std::optional<std::string>> environment;
};

// The launched process; killed with SIGKILL (by PID) if still running when destroyed.
class GemsightProcess {
public:
    explicit GemsightProcess(const LaunchOptions& options);
    ~GemsightProcess();
    GemsightProcess(const GemsightProcess&) = delete;
    GemsightProcess& operator=(const GemsightProcess&) = delete;

    // Reads stderr until a line matches; the first capture group, or nothing on timeout or exit.
    std::optional<std::string> wait_for_line(const std::regex& pattern,
                                             std::chrono::milliseconds timeout = 20s);
    // The bound port from the "Listening on http://host:port" line.
    std::optional<std::uint16_t> wait_for_port(std::chrono::milliseconds timeout = 20s);
    // The exit code (128 + signal for a signal death), or nothing if it is still running at the timeout.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 20s);
    void send_signal(int signal_number) const;

    [[nodiscard]] pid_t pid() const { return pid_; }
    // Everything read from stderr so far (after wait_exit: everything).
    [[nodiscard]] const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int stderr_fd_ = -1;
    std::string output_;
    std::size_t scanned_ = 0;
    std::optional<int> exit_code_;

    bool read_some(std::chrono::milliseconds timeout); // false at EOF or timeout
};

struct HttpReply {
    int status = 0;
    std::string body;
};

// One HTTP/1.1 request on 127.0.0.1 with Connection: close; status 0 when the connection fails.
HttpReply http_request(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& host = "localhost");

struct HttpRequestExtras {
    std::string host = "localhost";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};
// The same with a body and extra header fields.
HttpReply http_send(std::uint16_t port, const std::string& method, const std::string& target,
                    const HttpRequestExtras& extras);

} // namespace gemsight::e2e
