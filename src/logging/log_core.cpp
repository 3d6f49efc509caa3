// Sink registry: the list is copied under the lock and written outside it.
#include "logging/log_core.hpp"

#include "logging/logger.hpp"

#include <algorithm>
#include <climits>

namespace gemsight::logging {

SinkId LogCore::add_sink(std::shared_ptr<Sink> sink, LogLevel threshold) {
    std::lock_guard lock(registry_mutex_);
    const SinkId id = next_id_++;
    entries_.push_back(Entry{id, std::move(sink), threshold, std::make_shared<std::mutex>()});
    recompute_lowest_threshold();
    return id;
}

bool LogCore::remove_sink(SinkId id) {
    std::lock_guard lock(registry_mutex_);
    const auto erased = std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    recompute_lowest_threshold();
    return erased > 0;
}

void LogCore::remove_all_sinks() {
    std::lock_guard lock(registry_mutex_);
    entries_.clear();
    recompute_lowest_threshold();
}

void LogCore::recompute_lowest_threshold() {
    int lowest = INT_MAX;
    for (const auto& e : entries_) {
        lowest = std::min(lowest, static_cast<int>(e.threshold));
    }
    lowest_threshold_.store(lowest, std::memory_order_release);
}

bool LogCore::will_emit(LogLevel level) const {
    return static_cast<int>(level) >= lowest_threshold_.load(std::memory_order_acquire);
}

void LogCore::dispatch(const LogRecord& record) {
    std::vector<Entry> snapshot;
    {
        std::lock_guard lock(registry_mutex_);
        snapshot = entries_;
    }
    for (const auto& e : snapshot) {
        if (static_cast<int>(record.level) < static_cast<int>(e.threshold)) {
            continue;
        }
        std::lock_guard write_lock(*e.write_mutex);
        try {
            e.sink->write(record);
        } catch (...) { // NOLINT(bugprone-empty-catch): a failing sink never fails the logging call
        }
    }
}

LogCore& log_core() {
    static LogCore core;
    return core;
}

} // namespace gemsight::logging
