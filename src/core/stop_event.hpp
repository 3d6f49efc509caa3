// A thread-safe flag the task service sets to ask a running engine to stop.
#pragma once

#include <atomic>

namespace gemsight::core {

class StopEvent {
public:
    void set() { flag_.store(true, std::memory_order_release); }
    void clear() { flag_.store(false, std::memory_order_release); }
    [[nodiscard]] bool is_set() const { return flag_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> flag_{false};
};

} // namespace gemsight::core
