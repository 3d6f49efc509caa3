// Capture of a 1920x1080 client area on Windows (or under Wine): BitBlt into a DIB section of the
// rectangle, against the compatible-bitmap path read back whole with GetBitmapBits, each to the BGR
// image the recognizers take. Opens its own borderless window showing a rendered game frame.
#include "platform/win32/win32_screen_capture.hpp"
#include "window/window_utils.hpp"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <windows.h>

#include <random>
#include <stdexcept>

namespace {

using namespace gemsight;

constexpr int client_width = 1920;
constexpr int client_height = 1080;

// A borderless window at the screen's corner whose client area shows a fixed noisy frame, so no two
// neighbouring pixels are alike and nothing can be skipped.
class FrameWindow {
public:
    FrameWindow() : frame_(client_height, client_width, CV_8UC4) {
        cv::randu(frame_, cv::Scalar::all(0), cv::Scalar::all(256));
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"GemsightCaptureBenchWindow";
        RegisterClassW(&window_class);
        window_ =
            CreateWindowExW(WS_EX_TOPMOST, window_class.lpszClassName, L"Norvane", WS_POPUP | WS_VISIBLE, 0,
                            0, client_width, client_height, nullptr, nullptr, window_class.hInstance, this);
        if (window_ == nullptr) {
            throw std::runtime_error("CreateWindowExW failed");
        }
        UpdateWindow(window_);
        pump();
    }
    ~FrameWindow() { DestroyWindow(window_); }
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    [[nodiscard]] core::Region client_on_screen() const {
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        return {{origin.x, origin.y}, {origin.x + client_width, origin.y + client_height}};
    }
    [[nodiscard]] const cv::Mat& frame() const { return frame_; }

private:
    static void pump() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            DispatchMessageW(&message);
        }
    }
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(
                window, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<FrameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_PAINT && self != nullptr) {
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(window, &paint);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = client_width;
            info.bmiHeader.biHeight = -client_height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            StretchDIBits(dc, 0, 0, client_width, client_height, 0, 0, client_width, client_height,
                          self->frame_.data, &info, DIB_RGB_COLORS, SRCCOPY);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    cv::Mat frame_;
    HWND window_ = nullptr;
};

FrameWindow& frame_window() {
    static FrameWindow window;
    return window;
}

// Both paths must read the same pixels, or the comparison means nothing.
void check_capture(benchmark::State& state, const cv::Mat& captured) {
    cv::Mat expected;
    cv::cvtColor(frame_window().frame(), expected, cv::COLOR_BGRA2BGR);
    if (captured.size() != expected.size() || cv::norm(captured, expected, cv::NORM_INF) != 0.0) {
        state.SkipWithError("the capture does not match the window's frame");
    }
}

void BM_DibSectionCapture(benchmark::State& state) {
    const core::Region client = frame_window().client_on_screen();
    cv::Mat image;
    for (auto _ : state) {
        image = window::detail::bitmap_to_bgr(platform::win32::capture_screen_dib_section(client));
        benchmark::DoNotOptimize(image.data);
    }
    check_capture(state, image);
}

void BM_CompatibleBitmapGetBitmapBits(benchmark::State& state) {
    const core::Region client = frame_window().client_on_screen();
    cv::Mat image;
    for (auto _ : state) {
        image = window::detail::bitmap_to_bgr(platform::win32::capture_screen_compatible_bitmap(client));
        benchmark::DoNotOptimize(image.data);
    }
    check_capture(state, image);
}

BENCHMARK(BM_DibSectionCapture)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CompatibleBitmapGetBitmapBits)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
