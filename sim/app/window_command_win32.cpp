// `norvane-sim window` on Windows: the Win32 game window, Ctrl+C and the close button to stop, and
// the state file.
#include "sim/app/window_command.hpp"

#include "sim/app/state_file.hpp"
#include "sim/app/window_options.hpp"
#include "sim/host/game_host.hpp"
#include "sim/host/norvane_title.hpp"
#include "sim/win32/win32_game_window.hpp"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace gemsight::sim {
namespace {

// Ctrl+C, Ctrl+Break and the console closing set an event that the window's loop waits on, so the
// state file is written once more and the program ends normally.
HANDLE stop_event = nullptr;

BOOL WINAPI on_console_control(DWORD /*type*/) {
    SetEvent(stop_event);
    return TRUE;
}

class ConsoleStop {
public:
    ConsoleStop() {
        stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (stop_event == nullptr) {
            throw std::runtime_error("CreateEventW failed (error " + std::to_string(GetLastError()) + ")");
        }
        SetConsoleCtrlHandler(&on_console_control, TRUE);
    }
    ~ConsoleStop() {
        SetConsoleCtrlHandler(&on_console_control, FALSE);
        CloseHandle(stop_event);
        stop_event = nullptr;
    }
    ConsoleStop(const ConsoleStop&) = delete;
    ConsoleStop& operator=(const ConsoleStop&) = delete;
    [[nodiscard]] HANDLE event() const { return stop_event; }
};

// Physical pixels: the client area is exactly the asked size on scaled displays too.
void declare_per_monitor_dpi_awareness() {
    using SetAwarenessContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto set_context = user32 == nullptr
                                 ? nullptr
                                 : reinterpret_cast<SetAwarenessContext>(reinterpret_cast<void*>(
                                       GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set_context != nullptr) {
        set_context(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4))); // PER_MONITOR_AWARE_V2
    }
}

} // namespace

int run_window_command(const std::vector<std::string>& args, std::ostream& out) {
    const WindowOptions options = parse_window_options(args);
    if (options.resize_after) {
        throw std::invalid_argument("--resize-after is not supported by the Win32 window yet");
    }
    declare_per_monitor_dpi_awareness();
    const ConsoleStop console_stop;
    GameHost host(make_window_game(options), make_window_renderer(options), options.resolution,
                  options.faults);
    start_latency(host, options);
    win32::Win32GameWindow window(host, options.resolution, game_window_title);

    win32::LoopCallbacks callbacks;
    callbacks.on_model_change = [&](const nlohmann::ordered_json& truth) {
        if (options.state_file) {
            write_state_file(*options.state_file, truth);
        }
    };
    callbacks.on_ready = [&] {
        out << "ready: window 0x" << std::hex << window.id() << std::dec << " " << options.resolution.width
            << "x" << options.resolution.height << std::endl;
    };
    window.run(console_stop.event(), callbacks);
    if (options.state_file) {
        write_state_file(*options.state_file, host.truth());
    }
    return 0;
}

} // namespace gemsight::sim
