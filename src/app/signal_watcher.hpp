// Turns SIGINT and SIGTERM into a call on an ordinary thread, so shutdown runs the normal way.
#pragma once

#include <functional>
#include <thread>

namespace gemsight::app {

class SignalWatcher {
public:
    // `on_signal` runs on the watcher's thread with the signal number, once per signal received.
    explicit SignalWatcher(std::function<void(int)> on_signal);
    ~SignalWatcher(); // restores the default handlers and joins the thread
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::function<void(int)> on_signal_;
    std::thread thread_;
};

} // namespace gemsight::app
