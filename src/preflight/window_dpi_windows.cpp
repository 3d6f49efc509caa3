// The window's DPI (GetDpiForWindow) and its monitor's effective DPI (GetDpiForMonitor), looked up at
// run time since both are missing on older systems.
#include "preflight/window_dpi.hpp"

#include <windows.h>

namespace gemsight::preflight {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
// MONITOR_DPI_TYPE is an enum; 0 is MDT_EFFECTIVE_DPI.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int MDT_EFFECTIVE_DPI_VALUE = 0;

template <typename Function> Function find_function(const wchar_t* module_name, const char* name) {
    HMODULE module = GetModuleHandleW(module_name);
    if (module == nullptr) {
        module = LoadLibraryW(module_name);
    }
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

std::optional<WindowDpi> read_window_dpi(platform::WindowHandle window) {
    if (window == 0) {
        return std::nullopt;
    }
    const auto get_dpi_for_window = find_function<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    const auto get_dpi_for_monitor =
        find_function<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    if (get_dpi_for_window == nullptr || get_dpi_for_monitor == nullptr) {
        return std::nullopt;
    }
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(window));
    const UINT window_dpi = get_dpi_for_window(hwnd);
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    UINT monitor_dpi_x = 0;
    UINT monitor_dpi_y = 0;
    if (window_dpi == 0 || monitor == nullptr ||
        FAILED(get_dpi_for_monitor(monitor, MDT_EFFECTIVE_DPI_VALUE, &monitor_dpi_x, &monitor_dpi_y)) ||
        monitor_dpi_x == 0) {
        return std::nullopt;
    }
    return WindowDpi{.window_dpi = static_cast<int>(window_dpi),
                     .monitor_dpi = static_cast<int>(monitor_dpi_x)};
}

} // namespace gemsight::preflight
