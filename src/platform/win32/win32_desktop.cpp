// The Windows desktop: window lookup and state, geometry, GDI capture and SendInput mouse input.
#include "platform/win32/win32_desktop.hpp"

#include "logging/logger.hpp"
#include "platform/win32/win32_error.hpp"
#include "platform/win32/win32_screen_capture.hpp"
#include "platform/win32/win32_text.hpp"

#include <windows.h>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>

namespace gemsight::platform::win32 {

namespace {

HWND to_hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowHandle to_handle(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

// The state queries answer FALSE for a handle that no longer names a window; a closed window must
// be an error instead, as it is for every other call.
HWND existing_window(WindowHandle window, std::string_view call) {
    const HWND hwnd = to_hwnd(window);
    if (hwnd == nullptr || IsWindow(hwnd) == 0) {
        throw_error(fmt::format("{}({:#x})", call, window), ERROR_INVALID_WINDOW_HANDLE);
    }
    return hwnd;
}

// A call that changes a window's state or place waits for the window's thread; a window that has not
// answered for a while (IsHungAppWindow) would hold the task for as long as it hangs. Such a window
// ends the task; the calls below are the asynchronous forms in any case, in case it hangs just after.
HWND responsive_window(WindowHandle window, std::string_view call) {
    const HWND hwnd = existing_window(window, call);
    if (IsHungAppWindow(hwnd) != 0) {
        throw PlatformError(std::string(GAME_NOT_RESPONDING_MESSAGE));
    }
    return hwnd;
}

BOOL CALLBACK collect_handle(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

std::vector<HWND> top_level_windows() {
    std::vector<HWND> windows;
    if (EnumWindows(&collect_handle, reinterpret_cast<LPARAM>(&windows)) == 0) {
        throw_last_error("EnumWindows");
    }
    return windows;
}

// The window's text, or nothing when the window has gone meanwhile.
std::optional<std::string> window_text(HWND window) {
    SetLastError(ERROR_SUCCESS);
    const int length = GetWindowTextLengthW(window);
    if (length == 0) {
        // Zero is an empty title unless the call failed (a closed window).
        if (GetLastError() != ERROR_SUCCESS && IsWindow(window) == 0) {
            return std::nullopt;
        }
        return std::string{};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SetLastError(ERROR_SUCCESS);
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    if (copied == 0 && GetLastError() != ERROR_SUCCESS && IsWindow(window) == 0) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(copied));
    return to_utf8(text);
}

INPUT mouse_input(DWORD flags, AbsolutePointer position = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = position.x;
    input.mi.dy = position.y;
    input.mi.dwFlags = flags;
    return input;
}

INPUT move_input(core::Point screen_point) {
    const AbsolutePointer position = absolute_pointer_position(screen_point, Win32Desktop::virtual_screen());
    return mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK, position);
}

// A button event that carries its own position: the move and the button are one input, so a
// pointer move that lands between them (under Wine, the X server's late report of an earlier
// position is one) cannot shift where the button goes down or comes up.
INPUT button_input(DWORD button_flag, core::Point screen_point) {
    INPUT input = move_input(screen_point);
    input.mi.dwFlags |= button_flag;
    return input;
}

template <std::size_t N> void send_inputs(std::array<INPUT, N> inputs, std::string_view what) {
    // One call keeps the events together: nothing the user does can slip in between them. (Wine
    // queues each input on its own, so there the positions the button inputs carry are what holds.)
    const UINT sent = SendInput(static_cast<UINT>(N), inputs.data(), sizeof(INPUT));
    if (sent != N) {
        // Blocked by a program of higher integrity (an elevated game, with Gemsight not elevated).
        throw_last_error(fmt::format("SendInput({})", what));
    }
}

} // namespace

VirtualScreen Win32Desktop::virtual_screen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<WindowInfo> Win32Desktop::list_windows() {
    std::vector<WindowInfo> windows;
    for (const HWND window : top_level_windows()) {
        if (auto title = window_text(window)) {
            windows.push_back({to_handle(window), std::move(*title)});
        }
    }
    return windows;
}

WindowHandle Win32Desktop::find_window(const std::string& title) {
    // Not finding the window is an answer (0), not a failure.
    return to_handle(FindWindowW(nullptr, to_wide(title).c_str()));
}

std::vector<WindowHandle> Win32Desktop::enum_windows() {
    std::vector<WindowHandle> handles;
    for (const HWND window : top_level_windows()) {
        handles.push_back(to_handle(window));
    }
    return handles;
}

std::string Win32Desktop::get_window_text(WindowHandle window) {
    const HWND hwnd = existing_window(window, "GetWindowTextW");
    auto text = window_text(hwnd);
    if (!text) {
        throw_error(fmt::format("GetWindowTextW({:#x})", window), ERROR_INVALID_WINDOW_HANDLE);
    }
    return std::move(*text);
}

bool Win32Desktop::is_window(WindowHandle window) {
    return window != 0 && IsWindow(to_hwnd(window)) != 0;
}

bool Win32Desktop::is_foreground(WindowHandle window) {
    const HWND hwnd = existing_window(window, "GetForegroundWindow");
    return GetForegroundWindow() == hwnd;
}

bool Win32Desktop::is_minimized(WindowHandle window) {
    return IsIconic(existing_window(window, "IsIconic")) != 0;
}

bool Win32Desktop::is_maximized(WindowHandle window) {
    return IsZoomed(existing_window(window, "IsZoomed")) != 0;
}

bool Win32Desktop::is_visible(WindowHandle window) {
    return IsWindowVisible(existing_window(window, "IsWindowVisible")) != 0;
}

void Win32Desktop::restore(WindowHandle window) {
    // Posted to the window's thread: its answer is not awaited (the callers check the state after).
    ShowWindowAsync(responsive_window(window, "ShowWindowAsync(SW_RESTORE)"), SW_RESTORE);
}

void Win32Desktop::show(WindowHandle window) {
    ShowWindowAsync(responsive_window(window, "ShowWindowAsync(SW_SHOW)"), SW_SHOW);
}

void Win32Desktop::set_foreground(WindowHandle window) {
    const HWND hwnd = responsive_window(window, "SetForegroundWindow");
    if (SetForegroundWindow(hwnd) != 0 && GetForegroundWindow() == hwnd) {
        return;
    }
    // The foreground lock: a process that did not receive the last input may not take the
    // foreground. Sharing the input state with the thread that has it lifts the lock for this call.
    const HWND foreground = GetForegroundWindow();
    const DWORD foreground_thread = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD own_thread = GetCurrentThreadId();
    // Sharing input with a thread that does not answer could wait on it: not with a hung window.
    const bool may_attach =
        foreground_thread != 0 && foreground_thread != own_thread && IsHungAppWindow(foreground) == 0;
    const bool attached = may_attach && AttachThreadInput(own_thread, foreground_thread, TRUE) != 0;
    if (may_attach && !attached) {
        warn_last_error("AttachThreadInput");
    }
    // BringWindowToTop, without waiting for the window's thread to handle the move.
    if (SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS) == 0) {
        warn_last_error("SetWindowPos(HWND_TOP)");
    }
    const BOOL brought = SetForegroundWindow(hwnd);
    if (attached && AttachThreadInput(own_thread, foreground_thread, FALSE) == 0) {
        warn_last_error("AttachThreadInput(detach)");
    }
    if (brought == 0 || GetForegroundWindow() != hwnd) {
        // Not an error to raise: the callers check the foreground afterwards and refuse to go on.
        logging::logger().warning("SetForegroundWindow({:#x}) did not bring the window to the front", window);
    }
}

ClientRect Win32Desktop::get_client_rect(WindowHandle window) {
    RECT rect{};
    if (GetClientRect(to_hwnd(window), &rect) == 0) {
        throw_last_error(fmt::format("GetClientRect({:#x})", window));
    }
    return {rect.left, rect.top, rect.right, rect.bottom};
}

core::Point Win32Desktop::client_to_screen(WindowHandle window, core::Point client_point) {
    POINT point{client_point.x, client_point.y};
    if (ClientToScreen(to_hwnd(window), &point) == 0) {
        // ClientToScreen does not set the last error; the only cause is a bad handle.
        throw_error(fmt::format("ClientToScreen({:#x})", window), ERROR_INVALID_WINDOW_HANDLE);
    }
    return {point.x, point.y};
}

ScreenBitmap Win32Desktop::capture_screen(const core::Region& screen_region) {
    return capture_screen_dib_section(screen_region);
}

void Win32Desktop::move_pointer(core::Point screen_point) {
    send_inputs(std::array{move_input(screen_point)}, "move");
}

void Win32Desktop::left_press(core::Point screen_point) {
    send_inputs(std::array{button_input(MOUSEEVENTF_LEFTDOWN, screen_point)}, "left press");
}

void Win32Desktop::left_release(core::Point screen_point) {
    send_inputs(std::array{button_input(MOUSEEVENTF_LEFTUP, screen_point)}, "left release");
}

void Win32Desktop::left_click(core::Point screen_point) {
    send_inputs(std::array{button_input(MOUSEEVENTF_LEFTDOWN, screen_point),
                           button_input(MOUSEEVENTF_LEFTUP, screen_point)},
                "left click");
}

std::optional<std::uint64_t> Win32Desktop::window_process_id(WindowHandle window) {
    DWORD process_id = 0;
    if (GetWindowThreadProcessId(to_hwnd(window), &process_id) == 0 || process_id == 0) {
        return std::nullopt;
    }
    return process_id;
}

std::optional<core::Point> Win32Desktop::pointer_position() {
    POINT point{};
    if (GetCursorPos(&point) == 0) {
        throw_last_error("GetCursorPos");
    }
    return core::Point{point.x, point.y};
}

std::vector<core::Region> Win32Desktop::screen_regions() {
    const VirtualScreen screen = virtual_screen();
    return {
        core::Region{{screen.left, screen.top}, {screen.left + screen.width, screen.top + screen.height}}};
}

void declare_per_monitor_dpi_awareness() {
    // Looked up at run time: older systems (and older Wine) lack the call.
    using SetAwarenessContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return;
    }
    const auto set_context = reinterpret_cast<SetAwarenessContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4));
    if (set_context != nullptr && set_context(per_monitor_v2) == 0 && GetLastError() != ERROR_ACCESS_DENIED) {
        // ACCESS_DENIED means the manifest (or an earlier call) has set it already.
        logging::logger().debug("{}", describe_failure("SetProcessDpiAwarenessContext", GetLastError()));
    }
}

} // namespace gemsight::platform::win32
