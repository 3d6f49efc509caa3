// A program started by a Windows test: standard output read line by line on a thread of its own,
// standard error collected in a file, the exit awaited on the process handle; ended by its handle
// when the test ends first.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::testing {

// A path the Windows program can open: build paths recorded on Linux ("/work/...") are on Wine's Z:.
[[nodiscard]] std::filesystem::path native_path(const std::string& recorded);

// Where the child's standard error goes: a file of its own (error_output()), or into the same pipe
// as standard output, for programs that log to standard error.
enum class ErrorStream { separate, with_output };

class Win32ChildProcess {
public:
    // Runs `argv` (argv[0] is the program) in `working_dir` (the test's own when empty), with
    // `environment` applied on top of the test's own: a value sets a variable, nothing removes it.
    explicit Win32ChildProcess(const std::vector<std::string>& argv,
                               const std::map<std::string, std::optional<std::string>>& environment = {},
                               const std::filesystem::path& working_dir = {},
                               ErrorStream error_stream = ErrorStream::separate);
    ~Win32ChildProcess();
    Win32ChildProcess(const Win32ChildProcess&) = delete;
    Win32ChildProcess& operator=(const Win32ChildProcess&) = delete;

    // The next whole line of standard output, or nothing at end of output or timeout.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // The first line of standard output (read or not yet read) that contains `text`.
    std::optional<std::string> wait_for_line_containing(const std::string& text,
                                                        std::chrono::milliseconds timeout);
    // The exit code, or nothing on timeout; standard output is then read to its end.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);

    [[nodiscard]] unsigned long id() const { return process_id_; }
    // Everything read from standard output so far.
    [[nodiscard]] std::string all_output();
    // Standard error as far as it has been written.
    [[nodiscard]] std::string error_output() const;

private:
    void read_output();

    void* process_ = nullptr;
    void* job_ = nullptr;
    unsigned long process_id_ = 0;
    void* stdout_read_ = nullptr;
    std::filesystem::path stderr_path_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    std::size_t consumed_ = 0;
    bool output_closed_ = false;
};

} // namespace gemsight::testing
