// Loads the web view module beside the executable when a display is there; headless otherwise.
#include "app/ui_window.hpp"

#include "core/utf8_path.hpp"

#include "config/paths.hpp"
#include "logging/logger.hpp"

#include <dlfcn.h>

#include <array>
#include <cstdlib>

namespace gemsight::app {
namespace {

using CreateWindowFunction = UiWindow* (*)(const UiWindowOptions*, char*, std::size_t);

bool has_display() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

std::unique_ptr<UiWindow> make_native_ui_window(const UiWindowOptions& options) {
    if (!has_display()) {
        return nullptr;
    }
    const auto& log = logging::logger();
    const std::filesystem::path module = config::executable_path().parent_path() / "libgemsight_webview.so";
    // The module stays loaded for the rest of the process: GTK cannot be unloaded.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        log.warning("无法加载界面模块 {}：{}，以无界面模式运行。", core::utf8_text(module), ::dlerror());
        return nullptr;
    }
    auto create = reinterpret_cast<CreateWindowFunction>(::dlsym(handle, "gemsight_create_webview_window"));
    if (create == nullptr) {
        log.warning("界面模块 {} 不完整，以无界面模式运行。", core::utf8_text(module));
        return nullptr;
    }
    std::array<char, 256> error{};
    std::unique_ptr<UiWindow> window(create(&options, error.data(), error.size()));
    if (!window) {
        log.warning("无法打开界面窗口（{}），以无界面模式运行。", error.data());
    }
    return window;
}

} // namespace gemsight::app
