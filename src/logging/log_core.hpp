// The sink registry behind the logger; sinks can be added and removed while other threads log.
#pragma once

#include "logging/log_record.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace gemsight::logging {

// A destination for records. write() is called with one whole record at a time, never
// concurrently for the same sink; a sink that fails to write must swallow its own errors.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const LogRecord& record) = 0;
};

using SinkId = int;

class LogCore {
public:
    SinkId add_sink(std::shared_ptr<Sink> sink, LogLevel threshold);
    // Returns false when no sink has this id.
    bool remove_sink(SinkId id);
    void remove_all_sinks();

    [[nodiscard]] bool will_emit(LogLevel level) const;
    void dispatch(const LogRecord& record);

private:
    struct Entry {
        SinkId id;
        std::shared_ptr<Sink> sink;
        LogLevel threshold;
        std::shared_ptr<std::mutex> write_mutex;
    };

    mutable std::mutex registry_mutex_;
    std::vector<Entry> entries_;
    SinkId next_id_ = 1;
    std::atomic<int> lowest_threshold_{static_cast<int>(LogLevel::CRITICAL) + 1};

    void recompute_lowest_threshold();
};

// The process-wide core shared by every Logger copy.
[[nodiscard]] LogCore& log_core();

} // namespace gemsight::logging
