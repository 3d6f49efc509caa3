// Microsoft Edge as Gemsight's UI window: lookup, app-mode start in a job, closing, title keeping.
#include "app/win32_edge.hpp"

#include "core/utf8_path.hpp"

#include "app/edge_command_line.hpp"
#include "logging/logger.hpp"
#include "platform/win32/win32_error.hpp"
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_text.hpp"

#include <windows.h>

#include <array>
#include <system_error>
#include <utility>
#include <vector>

namespace gemsight::app {

namespace {

namespace win32 = platform::win32;

constexpr DWORD edge_close_grace_ms = 5000;

std::optional<std::filesystem::path> registered_edge(HKEY root) {
    std::array<wchar_t, MAX_PATH * 2> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status =
        RegGetValueW(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe", nullptr,
                     RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::filesystem::path(buffer.data());
}

std::optional<std::filesystem::path> known_folder_edge(const wchar_t* variable) {
    std::array<wchar_t, MAX_PATH> buffer{};
    const DWORD length = GetEnvironmentVariableW(variable, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) {
        return std::nullopt;
    }
    return std::filesystem::path(buffer.data()) / "Microsoft" / "Edge" / "Application" / "msedge.exe";
}

bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

BOOL CALLBACK close_process_window(HWND window, LPARAM process_id) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(process_id) && IsWindowVisible(window) != 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// The title the keeper of this thread restores; WinEvent callbacks carry no context of their own.
thread_local std::wstring kept_title;

void CALLBACK on_name_change(HWINEVENTHOOK /*hook*/, DWORD /*event*/, HWND window, LONG object, LONG child,
                             DWORD /*thread*/, DWORD /*time*/) {
    if (window == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF ||
        GetAncestor(window, GA_ROOT) != window || GetWindow(window, GW_OWNER) != nullptr) {
        return;
    }
    std::array<wchar_t, 512> text{};
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    if (std::wstring_view(text.data(), static_cast<std::size_t>(length)) != kept_title) {
        // Changing the text raises the event again, which then finds the title in place.
        SetWindowTextW(window, kept_title.c_str());
    }
}

} // namespace

std::optional<std::filesystem::path> find_edge() {
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        if (auto path = registered_edge(root); path && is_file(*path)) {
            return path;
        }
    }
    for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
        if (auto path = known_folder_edge(variable); path && is_file(*path)) {
            return path;
        }
    }
    return std::nullopt;
}

EdgeProcess::EdgeProcess(void* job, void* process, unsigned long process_id)
    : job_(job), process_(process), process_id_(process_id) {}

EdgeProcess::EdgeProcess(EdgeProcess&& other) noexcept
    : job_(std::exchange(other.job_, nullptr)), process_(std::exchange(other.process_, nullptr)),
      process_id_(other.process_id_) {}

EdgeProcess::~EdgeProcess() {
    if (process_ != nullptr) {
        CloseHandle(process_);
    }
    if (job_ != nullptr) {
        CloseHandle(job_); // the job's last handle: whatever still runs in it is ended
    }
}

void EdgeProcess::close_windows() const {
    EnumWindows(&close_process_window, static_cast<LPARAM>(process_id_));
    if (WaitForSingleObject(process_, edge_close_grace_ms) != WAIT_OBJECT_0) {
        logging::logger().debug("Edge did not close within {} ms; ending it", edge_close_grace_ms);
        if (TerminateJobObject(job_, 0) == 0) {
            win32::warn_last_error("TerminateJobObject(Edge)");
        }
    }
}

EdgeProcess start_edge_app(const std::filesystem::path& edge, const std::string& url,
                           const UiWindowOptions& options, const std::filesystem::path& profile_dir) {
    win32::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        win32::throw_last_error("CreateJobObjectW");
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0) {
        win32::throw_last_error("SetInformationJobObject(kill on close)");
    }

    std::wstring command_line = win32::to_wide(windows_command_line(
        core::utf8_text(edge),
        edge_app_arguments(
            {.url = url, .width = options.width, .height = options.height, .profile_dir = profile_dir})));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so nothing it starts escapes the job.
    if (CreateProcessW(edge.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                       nullptr, &startup, &started) == 0) {
        win32::throw_last_error("CreateProcessW(" + core::utf8_text(edge) + ")");
    }
    win32::UniqueHandle process(started.hProcess);
    const win32::UniqueHandle thread(started.hThread);
    if (AssignProcessToJobObject(job.get(), process.get()) == 0) {
        const DWORD error = GetLastError();
        TerminateProcess(process.get(), 1);
        win32::throw_error("AssignProcessToJobObject(Edge)", error);
    }
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        const DWORD error = GetLastError();
        TerminateJobObject(job.get(), 1);
        win32::throw_error("ResumeThread(Edge)", error);
    }
    return {job.release(), process.release(), started.dwProcessId};
}

TitleKeeper::TitleKeeper(unsigned long process_id, const std::string& title) {
    kept_title = win32::to_wide(title);
    hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &on_name_change,
                            process_id, 0, WINEVENT_OUTOFCONTEXT);
    if (hook_ == nullptr) {
        win32::warn_last_error("SetWinEventHook(Edge window title)");
    }
}

TitleKeeper::~TitleKeeper() {
    if (hook_ != nullptr) {
        UnhookWinEvent(static_cast<HWINEVENTHOOK>(hook_));
    }
}

} // namespace gemsight::app
