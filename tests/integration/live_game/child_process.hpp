// A program started by a test, with its standard output read line by line and its exit awaited
// without polling; killed by PID when the test ends first.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gemsight::testing {

class ChildProcess {
public:
    // Runs `argv` (argv[0] is the program's path) with `environment` set on top of the test's own.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next whole line of standard output, or nothing at end of output or timeout.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // The exit code (128 + signal number for a death by signal), or nothing on timeout. Whatever
    // standard output is still unread is collected into all_output().
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    void send_signal(int signal_number) const;

    [[nodiscard]] pid_t pid() const { return pid_; }
    // Everything read from standard output so far.
    [[nodiscard]] const std::string& all_output() const { return output_; }
    // Standard error, complete once the process has exited.
    [[nodiscard]] std::string error_output() const;

private:
    bool read_some(std::chrono::milliseconds timeout); // false at end of output or timeout

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int stdout_fd_ = -1;
    std::string stderr_path_;
    std::string output_;
    std::size_t consumed_ = 0;
    bool stdout_closed_ = false;
    std::optional<int> exit_code_;
};

} // namespace gemsight::testing
