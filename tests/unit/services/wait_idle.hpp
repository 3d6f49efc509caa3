// Waiting for the task service to be idle after a worker ended by itself.
#pragma once

#include "recording_event_sink.hpp"
#include "services/scanner_service.hpp"

#include <chrono>
#include <thread>

namespace gemsight::testing {

// True once the service no longer counts a worker as running and that worker's end has been
// published; false when `timeout` passes first.
inline bool wait_idle(const services::ScannerService& service, const RecordingEventSink& events,
                      std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (service.is_running() || !events.every_start_finished()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace gemsight::testing
