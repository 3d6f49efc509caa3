// An unbounded first-in, first-out queue of text lines that any thread may append to, and the batch
// collector that the broadcasters take their frames from.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::services {

class LineQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Never waits for a reader and never fails for lack of room; wakes a waiting reader.
    void push(std::string line);
    // Waits for the next line until `deadline` (no limit when absent); nothing on time-out or once
    // cancel() was called.
    [[nodiscard]] std::optional<std::string> pop(std::optional<Clock::time_point> deadline = std::nullopt);

    // Wakes every reader and makes reads return nothing until reset(); lines stay queued.
    void cancel();
    void reset();
    // Drops every queued line and returns how many there were.
    std::size_t clear();

    [[nodiscard]] std::size_t size() const;
    // Lines pushed since the queue was made.
    [[nodiscard]] std::uint64_t pushed() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> lines_;
    std::uint64_t pushed_ = 0;
    bool cancelled_ = false;
};

// 1 to `max_batch_size` lines: waits with no limit for the first, then takes more until the batch is
// full or `max_timeout` has passed since the first arrived. Empty only when the queue was cancelled.
[[nodiscard]] std::vector<std::string> collect_batch(LineQueue& queue, std::size_t max_batch_size,
                                                     std::chrono::duration<double> max_timeout);

} // namespace gemsight::services
