// A program started by a Windows test, with its output read on a thread and its exit awaited.
#include "win32_child_process.hpp"

#include "app/edge_command_line.hpp"
#include "platform/win32/win32_text.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gemsight::testing {

namespace {

using platform::win32::to_utf8;
using platform::win32::to_wide;

// The test's environment with the overrides applied, as a block CreateProcessW takes.
std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& overrides) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        const auto equals = text.find(L'=', 1); // "=C:=C:\..." entries start with '='
        if (equals != std::wstring_view::npos) {
            variables[std::wstring(text.substr(0, equals))] = std::wstring(text.substr(equals + 1));
        }
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : overrides) {
        // Names are case-insensitive on Windows: drop every spelling of the name first.
        const std::wstring wide_name = to_wide(name);
        for (auto it = variables.begin(); it != variables.end();) {
            it = _wcsicmp(it->first.c_str(), wide_name.c_str()) == 0 ? variables.erase(it) : std::next(it);
        }
        if (value) {
            variables[wide_name] = to_wide(*value);
        }
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

[[noreturn]] void fail(const std::string& call) {
    throw std::runtime_error(call + " failed (error " + std::to_string(GetLastError()) + ")");
}

} // namespace

std::filesystem::path native_path(const std::string& recorded) {
    if (!recorded.empty() && recorded.front() == '/') {
        std::string windows = "Z:" + recorded;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }
    return recorded;
}

Win32ChildProcess::Win32ChildProcess(const std::vector<std::string>& argv,
                                     const std::map<std::string, std::optional<std::string>>& environment,
                                     const std::filesystem::path& working_dir, ErrorStream error_stream) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, &inherit, 0) == 0) {
        fail("CreatePipe");
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    stdout_read_ = read_end;

    std::array<wchar_t, MAX_PATH> temp_dir{};
    GetTempPathW(static_cast<DWORD>(temp_dir.size()), temp_dir.data());
    std::array<wchar_t, MAX_PATH> temp_file{};
    GetTempFileNameW(temp_dir.data(), L"gse", 0, temp_file.data());
    stderr_path_ = temp_file.data();
    const HANDLE error_file =
        CreateFileW(stderr_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, 0, nullptr);

    std::string command_line;
    for (const std::string& argument : argv) {
        command_line += (command_line.empty() ? "" : " ") + app::quote_windows_argument(argument);
    }
    std::wstring wide_command = to_wide(command_line);
    std::wstring block = environment_block(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = write_end;
    startup.hStdError = error_stream == ErrorStream::with_output ? write_end : error_file;
    PROCESS_INFORMATION started{};
    const std::wstring directory = working_dir.wstring();
    const BOOL created = CreateProcessW(nullptr, wide_command.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, block.data(),
                                        directory.empty() ? nullptr : directory.c_str(), &startup, &started);
    const DWORD error = GetLastError();
    CloseHandle(write_end); // the child holds its own copies now
    CloseHandle(error_file);
    CloseHandle(input);
    if (created == 0) {
        CloseHandle(read_end);
        SetLastError(error);
        fail("CreateProcessW(" + command_line + ")");
    }
    // In a job that ends it when the test process ends, however that happens (a test timeout kills the
    // test): a game window left behind would take the next test's clicks.
    job_ = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_ == nullptr ||
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0 ||
        AssignProcessToJobObject(job_, started.hProcess) == 0) {
        const DWORD job_error = GetLastError();
        TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        CloseHandle(read_end);
        if (job_ != nullptr) {
            CloseHandle(job_);
        }
        SetLastError(job_error);
        fail("putting " + command_line + " in a job");
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    process_id_ = started.dwProcessId;
    reader_ = std::thread([this] { read_output(); });
}

Win32ChildProcess::~Win32ChildProcess() {
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 10000);
    }
    if (reader_.joinable()) {
        reader_.join(); // it ends with the process
    }
    CloseHandle(stdout_read_);
    CloseHandle(process_);
    CloseHandle(job_);
    std::error_code ignored;
    std::filesystem::remove(stderr_path_, ignored);
}

// The end of the pipe is not awaited: a process the child starts can inherit the pipe's write end
// and outlive it (Wine's desktop process, explorer.exe, when the child opens the first window), and
// then no end of file ever comes. Output is read while the child runs, and to the last byte once it
// has ended.
void Win32ChildProcess::read_output() {
    std::array<char, 4096> buffer{};
    const auto read_available = [&]() -> bool { // false once the pipe is broken
        for (;;) {
            DWORD available = 0;
            if (PeekNamedPipe(stdout_read_, nullptr, 0, nullptr, &available, nullptr) == 0) {
                return false;
            }
            if (available == 0) {
                return true;
            }
            DWORD got = 0;
            const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
            if (ReadFile(stdout_read_, buffer.data(), wanted, &got, nullptr) == 0 || got == 0) {
                return false;
            }
            {
                const std::lock_guard lock(mutex_);
                output_.append(buffer.data(), got);
            }
            changed_.notify_all();
        }
    };
    while (read_available() && WaitForSingleObject(process_, 15) == WAIT_TIMEOUT) {
    }
    (void)read_available();
    {
        const std::lock_guard lock(mutex_);
        output_closed_ = true;
    }
    changed_.notify_all();
}

std::optional<std::string> Win32ChildProcess::read_line(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const bool ready = changed_.wait_for(lock, timeout, [this] {
        return output_.find('\n', consumed_) != std::string::npos || output_closed_;
    });
    const auto end = output_.find('\n', consumed_);
    if (!ready || end == std::string::npos) {
        return std::nullopt;
    }
    std::string line = output_.substr(consumed_, end - consumed_);
    consumed_ = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> Win32ChildProcess::wait_for_line_containing(const std::string& text,
                                                                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        auto line = read_line(left);
        if (!line) {
            return std::nullopt;
        }
        if (line->find(text) != std::string::npos) {
            return line;
        }
    }
}

std::optional<int> Win32ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    std::unique_lock lock(mutex_);
    // What the process wrote before it ended is in the pipe; the reader takes it all, then stops.
    changed_.wait(lock, [this] { return output_closed_; });
    return static_cast<int>(code);
}

std::string Win32ChildProcess::all_output() {
    const std::lock_guard lock(mutex_);
    return output_;
}

std::string Win32ChildProcess::error_output() const {
    std::ifstream in(stderr_path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace gemsight::testing
