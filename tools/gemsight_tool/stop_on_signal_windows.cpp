// The stop-signal watcher on Windows: a console control handler (Ctrl+C, Ctrl+Break, the console
// closing), which Windows calls on a thread of its own.
#include "gemsight_tool/stop_on_signal.hpp"

#include <windows.h>

#include <atomic>

namespace gemsight::tool {

namespace {

std::atomic<core::StopEvent*> g_stop_event{nullptr};

BOOL WINAPI on_console_control(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (auto* event = g_stop_event.load()) {
            event->set();
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

struct StopOnSignal::Watch {};

StopOnSignal::StopOnSignal(core::StopEvent& stop_event) : watch_(std::make_unique<Watch>()) {
    g_stop_event.store(&stop_event);
    ::SetConsoleCtrlHandler(&on_console_control, TRUE);
}

StopOnSignal::~StopOnSignal() {
    ::SetConsoleCtrlHandler(&on_console_control, FALSE);
    g_stop_event.store(nullptr);
}

} // namespace gemsight::tool
