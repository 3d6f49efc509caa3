// Turns SIGINT and SIGTERM (on Windows: Ctrl+C, Ctrl+Break, closing the console) into a set stop
// event for as long as it lives, so a running engine ends at its next stop check and the command
// still prints its result.
#pragma once

#include "core/stop_event.hpp"

#include <memory>

namespace gemsight::tool {

class StopOnSignal {
public:
    // Create it before anything starts threads: they inherit the blocked signals.
    explicit StopOnSignal(core::StopEvent& stop_event);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    struct Watch; // per operating system: stop_on_signal_posix.cpp, stop_on_signal_windows.cpp
    std::unique_ptr<Watch> watch_;
};

} // namespace gemsight::tool
