// Turns Ctrl+C, Ctrl+Break and the console closing into a call on an ordinary thread, so shutdown
// runs the normal way. Windows calls console control handlers on a thread of its own.
#include "app/signal_watcher.hpp"

#include "logging/logger.hpp"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>

namespace gemsight::app {
namespace {

// One watcher per process: the handler hands the event over to the watcher's thread.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> signals;
    bool stopping = false;
    bool finished = false;
};
Mailbox g_mailbox;

BOOL WINAPI on_console_control(DWORD type) {
    int signal_number = 0;
    switch (type) {
    case CTRL_C_EVENT:
        signal_number = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        signal_number = SIGTERM;
        break;
    default:
        return FALSE;
    }
    std::unique_lock lock(g_mailbox.mutex);
    g_mailbox.signals.push_back(signal_number);
    g_mailbox.changed.notify_all();
    if (type == CTRL_CLOSE_EVENT) {
        // Windows ends the process when this handler returns (or after about five seconds): give the
        // normal shutdown that long to finish.
        g_mailbox.changed.wait_for(lock, std::chrono::milliseconds(4500), [] { return g_mailbox.finished; });
    }
    return TRUE;
}

const char* signal_name(int signal_number) {
    return signal_number == SIGINT ? "Interrupt (Ctrl+C)" : "Terminated";
}

} // namespace

SignalWatcher::SignalWatcher(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
    {
        const std::lock_guard lock(g_mailbox.mutex);
        g_mailbox.signals.clear();
        g_mailbox.stopping = false;
        g_mailbox.finished = false;
    }
    ::SetConsoleCtrlHandler(&on_console_control, TRUE);
    thread_ = std::thread([this] {
        for (;;) {
            int signal_number = 0;
            {
                std::unique_lock lock(g_mailbox.mutex);
                g_mailbox.changed.wait(lock, [] { return g_mailbox.stopping || !g_mailbox.signals.empty(); });
                if (g_mailbox.signals.empty()) {
                    return;
                }
                signal_number = g_mailbox.signals.front();
                g_mailbox.signals.pop_front();
            }
            logging::logger().info("Received signal {}, shutting down", signal_name(signal_number));
            on_signal_(signal_number);
        }
    });
}

SignalWatcher::~SignalWatcher() {
    ::SetConsoleCtrlHandler(&on_console_control, FALSE);
    {
        const std::lock_guard lock(g_mailbox.mutex);
        g_mailbox.stopping = true;
        g_mailbox.signals.clear();
        g_mailbox.changed.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    const std::lock_guard lock(g_mailbox.mutex);
    g_mailbox.finished = true;
    g_mailbox.changed.notify_all();
}

} // namespace gemsight::app
