// The UI window on Windows: Microsoft Edge in app mode (a window of its own showing only the page)
// with a profile of Gemsight's own, closed when Gemsight exits; the default browser when Edge is not
// installed; headless when Wine runs the program without an X display.
#include "app/ui_window.hpp"

#include "app/win32_edge.hpp"
#include "config/paths.hpp"
#include "logging/logger.hpp"
#include "platform/win32/win32_error.hpp"
#include "platform/win32/win32_text.hpp"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace gemsight::app {
namespace {

namespace win32 = platform::win32;

// An Edge that ends this soon after its start has not shown the page: it handed the window to another
// Edge (a de-elevated copy, one the user already runs) or failed. The player cannot have closed a
// window in that time.
constexpr DWORD EDGE_FAILED_LAUNCH_MS = 5000;

void open_in_default_browser(const std::string& url) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", win32::to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    if (result <= 32) {
        logging::logger().warning("无法打开浏览器（ShellExecuteW 返回 {}），请在浏览器中打开：{}", result,
                                  url);
        return;
    }
    logging::logger().info("已在默认浏览器中打开：{}", url);
}

// A manual-reset event that close() sets from any thread.
class CloseSignal {
public:
    CloseSignal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (event_ == nullptr) {
            win32::throw_last_error("CreateEventW");
        }
    }
    ~CloseSignal() { CloseHandle(event_); }
    CloseSignal(const CloseSignal&) = delete;
    CloseSignal& operator=(const CloseSignal&) = delete;
    void set() const { SetEvent(event_); }
    [[nodiscard]] HANDLE handle() const { return event_; }

private:
    HANDLE event_;
};

// Edge in app mode: a process of Gemsight's job, whose windows keep the UI window's title.
class EdgeUiWindow final : public UiWindow {
public:
    EdgeUiWindow(std::filesystem::path edge, const UiWindowOptions& options)
        : edge_(std::move(edge)), options_(options) {}

    void run(const std::string& url) override {
        if (WaitForSingleObject(close_.handle(), 0) == WAIT_OBJECT_0) {
            return;
        }
        const ULONGLONG started_at = GetTickCount64();
        EdgeProcess process = start_edge_app(edge_, url, options_, config::get_root_dir() / "edge_profile");
        logging::logger().debug("Edge started (process {}) showing {}", process.id(), url);
        const TitleKeeper title(process.id(), options_.title);
        if (wait_for_exit_or_close(process) == WaitEnd::closed) {
            process.close_windows();
            return;
        }
        const ULONGLONG lived_ms = GetTickCount64() - started_at;
        if (lived_ms >= EDGE_FAILED_LAUNCH_MS) {
            return; // the player closed the UI window
        }
        // A failed launch, not a close: the page goes to the default browser, and Gemsight runs on
        // until something closes the UI (the exit request, a signal).
        DWORD code = 0;
        GetExitCodeProcess(static_cast<HANDLE>(process.handle()), &code);
        logging::logger().warning("Edge 启动后 {} 毫秒就退出了（退出码 {}），改用默认浏览器打开界面",
                                  lived_ms, code);
        open_in_default_browser(url);
        if (WaitForSingleObject(close_.handle(), INFINITE) == WAIT_FAILED) {
            win32::throw_last_error("WaitForSingleObject(UI window)");
        }
    }

    void close() override { close_.set(); }
    [[nodiscard]] bool is_headless() const override { return false; }

private:
    enum class WaitEnd { edge_exited, closed };

    // Pumps this thread's messages meanwhile: the title keeper's events arrive through them.
    WaitEnd wait_for_exit_or_close(const EdgeProcess& process) const {
        const std::array<HANDLE, 2> handles{static_cast<HANDLE>(process.handle()), close_.handle()};
        for (;;) {
            const DWORD woke = MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                                         FALSE, INFINITE, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) {
                return WaitEnd::edge_exited;
            }
            if (woke == WAIT_OBJECT_0 + 1) {
                return WaitEnd::closed;
            }
            if (woke == WAIT_FAILED) {
                win32::throw_last_error("MsgWaitForMultipleObjects(UI window)");
            }
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    std::filesystem::path edge_;
    UiWindowOptions options_;
    CloseSignal close_;
};

// The default browser shows the page; there is no window to watch, so the loop ends with close().
class BrowserUiWindow final : public UiWindow {
public:
    void run(const std::string& url) override {
        if (WaitForSingleObject(close_.handle(), 0) == WAIT_OBJECT_0) {
            return;
        }
        open_in_default_browser(url);
        if (WaitForSingleObject(close_.handle(), INFINITE) == WAIT_FAILED) {
            win32::throw_last_error("WaitForSingleObject(UI window)");
        }
    }
    void close() override { close_.set(); }
    [[nodiscard]] bool is_headless() const override { return false; }

private:
    CloseSignal close_;
};

std::optional<std::wstring> environment_variable(const wchar_t* name) {
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) {
        return std::nullopt;
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    value.resize(length);
    return value;
}

// Wine shows windows on an X display (or Wayland); a Wine run without one has nowhere to show a
// browser, the same as a Linux run without a display.
bool wine_without_display() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) {
        return false;
    }
    const auto display = environment_variable(L"DISPLAY");
    const auto wayland = environment_variable(L"WAYLAND_DISPLAY");
    return (!display || display->empty()) && (!wayland || wayland->empty());
}

} // namespace

std::unique_ptr<UiWindow> make_native_ui_window(const UiWindowOptions& options) {
    if (wine_without_display()) {
        return nullptr;
    }
    if (auto edge = find_edge()) {
        return std::make_unique<EdgeUiWindow>(std::move(*edge), options);
    }
    logging::logger().debug("Microsoft Edge is not installed: the UI opens in the default browser");
    return std::make_unique<BrowserUiWindow>();
}

} // namespace gemsight::app
