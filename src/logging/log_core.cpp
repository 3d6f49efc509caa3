// Sink registry: readers take a snapshot of the sink list, writers publish a new list.
#include "logging/log_core.hpp"

#include "logging/log_format.hpp"
#include "logging/sinks.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace gemsight::logging {

namespace {

constexpr int kNoSink = INT_MAX;

// Sinks this thread is writing to right now; a record logged from inside a sink skips them, so a
// sink that logs cannot deadlock on its own write lock or recurse without end.
thread_local std::vector<const void*> t_sinks_in_write;

class InWriteGuard {
public:
    explicit InWriteGuard(const void* sink) { t_sinks_in_write.push_back(sink); }
    ~InWriteGuard() { t_sinks_in_write.pop_back(); }
    InWriteGuard(const InWriteGuard&) = delete;
    InWriteGuard& operator=(const InWriteGuard&) = delete;
};

bool writing_to(const void* sink) {
    return std::find(t_sinks_in_write.begin(), t_sinks_in_write.end(), sink) != t_sinks_in_write.end();
}

} // namespace

LogCore::LogCore() : entries_(std::make_shared<const EntryList>()), lowest_threshold_(kNoSink) {}

void LogCore::publish(std::shared_ptr<const EntryList> entries) {
    int lowest = kNoSink;
    for (const auto& e : *entries) {
        lowest = std::min(lowest, static_cast<int>(e.threshold));
    }
    entries_ = std::move(entries);
    lowest_threshold_.store(lowest, std::memory_order_release);
}

void LogCore::retire(const std::vector<Entry>& removed) {
    for (const auto& e : removed) {
        if (writing_to(e.sink.get())) {
            // Removing a sink from inside its own write: the lock is ours already.
            e.state->removed = true;
            continue;
        }
        std::lock_guard write_lock(e.state->write_mutex);
        e.state->removed = true;
    }
}

SinkId LogCore::add_sink(std::shared_ptr<Sink> sink, LogLevel threshold) {
    std::lock_guard lock(registry_mutex_);
    const SinkId id = next_id_++;
    auto entries = std::make_shared<EntryList>(*entries_);
    entries->push_back(Entry{id, std::move(sink), threshold, std::make_shared<SinkState>()});
    publish(std::move(entries));
    return id;
}

bool LogCore::remove_sink(SinkId id) {
    std::vector<Entry> removed;
    {
        std::lock_guard lock(registry_mutex_);
        auto entries = std::make_shared<EntryList>();
        for (const auto& e : *entries_) {
            (e.id == id ? removed : *entries).push_back(e);
        }
        if (removed.empty()) {
            return false;
        }
        publish(std::move(entries));
    }
    // Outside the registry lock: waiting for a write must not hold up other threads' logging.
    retire(removed);
    return true;
}

void LogCore::remove_all_sinks() {
    std::vector<Entry> removed;
    {
        std::lock_guard lock(registry_mutex_);
        removed = *entries_;
        publish(std::make_shared<const EntryList>());
    }
    retire(removed);
}

bool LogCore::will_emit(LogLevel level) const {
    return static_cast<int>(level) >= lowest_threshold_.load(std::memory_order_acquire);
}

void LogCore::dispatch(const LogRecord& record) {
    std::shared_ptr<const EntryList> snapshot;
    {
        std::lock_guard lock(registry_mutex_);
        snapshot = entries_;
    }
    for (const auto& e : *snapshot) {
        if (static_cast<int>(record.level) < static_cast<int>(e.threshold) || writing_to(e.sink.get())) {
            continue;
        }
        std::lock_guard write_lock(e.state->write_mutex);
        if (e.state->removed) {
            continue;
        }
        const InWriteGuard guard(e.sink.get());
        try {
            e.sink->write(record);
        } catch (...) { // NOLINT(bugprone-empty-catch): a failing sink never fails the logging call
        }
    }
}

namespace {
std::atomic<SinkId> g_default_sink{0};
} // namespace

LogCore& log_core() {
    // Never destroyed: a thread that logs while the process exits must not find the core gone.
    // Sinks flush every record, so nothing is lost by skipping their destructors.
    static LogCore& core = *new LogCore;
    static const bool default_installed = [] {
        if (process_has_stderr()) {
            g_default_sink =
                core.add_sink(std::make_shared<StreamSink>(stderr, std::string(CONSOLE_LOG_FORMAT),
                                                           stream_is_terminal(stderr)),
                              LogLevel::INFO);
        }
        return true;
    }();
    (void)default_installed;
    return core;
}

bool remove_default_sink() {
    LogCore& core = log_core();
    const SinkId id = g_default_sink.exchange(0);
    return id != 0 && core.remove_sink(id);
}

} // namespace gemsight::logging
