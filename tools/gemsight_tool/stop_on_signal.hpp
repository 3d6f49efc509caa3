// Turns SIGINT and SIGTERM into a set stop event for as long as it lives, so a running engine ends
// at its next stop check and the command still prints its result.
#pragma once

#include "core/stop_event.hpp"

#include <csignal>
#include <thread>

namespace gemsight::tool {

class StopOnSignal {
public:
    // Create it before anything starts threads: they inherit the blocked signals.
    explicit StopOnSignal(core::StopEvent& stop_event);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    sigset_t previous_mask_{};
    int signal_fd_ = -1;
    int wake_fd_ = -1;
    std::thread watcher_;
};

} // namespace gemsight::tool
