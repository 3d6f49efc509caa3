// Win32 implementation of the game window: window class, StretchDIBits painting and mouse messages.
#include "sim/win32/win32_game_window.hpp"

#include <opencv2/imgproc.hpp>

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace gemsight::sim::win32 {

namespace {

constexpr const wchar_t* window_class_name = L"NorvaneSimGameWindow";
// Posted to itself after the first paint: by the time it arrives the loop has waited for messages
// once, which is when the window system takes what was painted.
constexpr UINT ready_message = WM_APP + 1;

std::wstring wide(const std::string& utf8) {
    const int needed =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), needed);
    return out;
}

[[noreturn]] void fail(const std::string& call) {
    throw std::runtime_error(call + " failed (error " + std::to_string(GetLastError()) + ")");
}

} // namespace

struct Win32GameWindow::Impl {
    GameHost& host;
    core::Size client_size;
    HWND window = nullptr;
    cv::Mat frame; // BGRX rows: 32-bit pixels keep every row a whole number of DWORDs
    std::string view;
    nlohmann::ordered_json truth;
    const LoopCallbacks* callbacks = nullptr;
    bool ready = false;
    bool closed = false;

    Impl(GameHost& game_host, core::Size size) : host(game_host), client_size(size) {}

    // Renders when the view changed (or `force`) and repaints now; reports a changed model.
    void refresh(bool force) {
        std::string next_view = host.view_key();
        if (force || next_view != view) {
            const cv::Mat bgr = host.render(client_size);
            cv::cvtColor(bgr, frame, cv::COLOR_BGR2BGRA);
            view = std::move(next_view);
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
        nlohmann::ordered_json next_truth = host.truth();
        if (next_truth != truth) {
            truth = std::move(next_truth);
            if (callbacks != nullptr && callbacks->on_model_change) {
                callbacks->on_model_change(truth);
            }
        }
    }

    void paint() {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        if (dc != nullptr && !frame.empty()) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = frame.cols;
            info.bmiHeader.biHeight = -frame.rows; // top-down, as the frame is stored
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            StretchDIBits(dc, 0, 0, frame.cols, frame.rows, 0, 0, frame.cols, frame.rows, frame.data, &info,
                          DIB_RGB_COLORS, SRCCOPY);
            GdiFlush();
        }
        EndPaint(window, &paint);
        if (!ready) {
            ready = true;
            PostMessageW(window, ready_message, 0, 0);
        }
    }

    void pointer(PointerAction action, LPARAM position) {
        host.on_pointer(action, {GET_X_LPARAM(position), GET_Y_LPARAM(position)});
        refresh(false);
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1; // the frame covers the whole client area
        case WM_LBUTTONDOWN:
            SetCapture(window); // a drag that leaves the window still ends here
            pointer(PointerAction::press, lparam);
            return 0;
        case WM_LBUTTONUP:
            pointer(PointerAction::release, lparam);
            ReleaseCapture();
            return 0;
        case WM_MOUSEMOVE:
            pointer(PointerAction::move, lparam);
            return 0;
        case ready_message:
            if (callbacks != nullptr && callbacks->on_ready) {
                callbacks->on_ready();
            }
            return 0;
        case WM_CLOSE:
            closed = true;
            return 0; // the loop ends; the window goes with the object
        default:
            return DefWindowProcW(window, message, wparam, lparam);
        }
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            self->window = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) {
            return DefWindowProcW(window, message, wparam, lparam);
        }
        return self->handle(message, wparam, lparam);
    }
};

Win32GameWindow::Win32GameWindow(GameHost& host, core::Size client_size, const std::string& title)
    : impl_(std::make_unique<Impl>(host, client_size)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Impl::procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = window_class_name;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        fail("RegisterClassExW");
    }

    // A fixed-size framed window, or a bare one when the frame would push it off the screen.
    const int screen_width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, client_size.width, client_size.height};
    if (AdjustWindowRectEx(&outer, style, FALSE, 0) == 0) {
        fail("AdjustWindowRectEx");
    }
    if (outer.right - outer.left > screen_width || outer.bottom - outer.top > screen_height) {
        if (client_size.width > screen_width || client_size.height > screen_height) {
            throw std::runtime_error("a " + std::to_string(client_size.width) + "x" +
                                     std::to_string(client_size.height) + " window does not fit the " +
                                     std::to_string(screen_width) + "x" + std::to_string(screen_height) +
                                     " screen");
        }
        style = WS_POPUP;
        outer = RECT{0, 0, client_size.width, client_size.height};
    }
    impl_->window =
        CreateWindowExW(0, window_class_name, wide(title).c_str(), style, 0, 0, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, instance, impl_.get());
    if (impl_->window == nullptr) {
        fail("CreateWindowExW");
    }
    host.set_client_size(client_size);
    ShowWindow(impl_->window, SW_SHOWNORMAL);
    SetForegroundWindow(impl_->window);
}

Win32GameWindow::~Win32GameWindow() {
    if (impl_->window != nullptr) {
        SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
        DestroyWindow(impl_->window);
    }
}

std::uintptr_t Win32GameWindow::id() const {
    return reinterpret_cast<std::uintptr_t>(impl_->window);
}

LoopEnd Win32GameWindow::run(void* stop_event, const LoopCallbacks& callbacks) {
    impl_->callbacks = &callbacks;
    impl_->refresh(true);
    const HANDLE stop = stop_event;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            if (message.message == WM_QUIT) {
                return LoopEnd::window_closed;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (impl_->closed) {
                return LoopEnd::window_closed;
            }
        }
        // A delayed answer to a click (--latency) shows without any input: wake for it.
        DWORD timeout_ms = INFINITE;
        if (const auto change = impl_->host.next_display_change()) {
            const auto until = *change - std::chrono::steady_clock::now();
            timeout_ms = static_cast<DWORD>(
                std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(until).count()));
        }
        const DWORD woke = MsgWaitForMultipleObjects(1, &stop, FALSE, timeout_ms, QS_ALLINPUT);
        if (woke == WAIT_TIMEOUT) {
            impl_->refresh(false);
            continue;
        }
        if (woke == WAIT_OBJECT_0) {
            return LoopEnd::stop_requested;
        }
        if (woke == WAIT_FAILED) {
            fail("MsgWaitForMultipleObjects");
        }
    }
}

} // namespace gemsight::sim::win32
