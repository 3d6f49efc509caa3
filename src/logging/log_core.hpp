// The sink registry behind the logger; sinks can be added and removed while other threads log.
#pragma once

#include "logging/log_record.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace gemsight::logging {

// A destination for records. write() is called with one whole record at a time, never
// concurrently for the same sink; a sink that fails to write should swallow its own errors (an
// exception it lets out is dropped). A record that a sink logs from inside its own write() is not
// fed back to that sink.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const LogRecord& record) = 0;
};

using SinkId = int;

class LogCore {
public:
    LogCore();

    SinkId add_sink(std::shared_ptr<Sink> sink, LogLevel threshold);
    // Returns false when no sink has this id. Once it returns, the sink receives no more records:
    // a write already under way on another thread is waited for.
    bool remove_sink(SinkId id);
    void remove_all_sinks();

    [[nodiscard]] bool will_emit(LogLevel level) const;
    void dispatch(const LogRecord& record);

private:
    struct SinkState {
        std::mutex write_mutex;
        bool removed = false; // guarded by write_mutex
    };
    struct Entry {
        SinkId id;
        std::shared_ptr<Sink> sink;
        LogLevel threshold;
        std::shared_ptr<SinkState> state;
    };
    using EntryList = std::vector<Entry>;

    // Replaced, never changed in place, so dispatch can hold a snapshot without the lock.
    std::shared_ptr<const EntryList> entries_;
    mutable std::mutex registry_mutex_;
    SinkId next_id_ = 1;
    std::atomic<int> lowest_threshold_;

    void publish(std::shared_ptr<const EntryList> entries);
    static void retire(const std::vector<Entry>& removed);
};

// The process-wide core shared by every Logger copy. It starts with a default sink (stderr at INFO,
// console format) so records logged before set-up are not lost; set-up removes it.
[[nodiscard]] LogCore& log_core();

// Removes the process-wide core's default sink; false when it was already removed.
bool remove_default_sink();

} // namespace gemsight::logging
