// Test helper: collects the log records written while it is alive.
#pragma once

#include "logging/log_core.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gemsight::testing {

class LogCapture {
public:
    explicit LogCapture(logging::LogLevel threshold = logging::LogLevel::TRACE)
        : sink_(std::make_shared<CollectingSink>()), id_(logging::log_core().add_sink(sink_, threshold)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<logging::LogRecord> records() const {
        std::lock_guard lock(sink_->mutex);
        return sink_->records;
    }
    // Messages at exactly this level, in order.
    [[nodiscard]] std::vector<std::string> messages(logging::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& record : records()) {
            if (record.level == level) {
                out.push_back(record.message);
            }
        }
        return out;
    }
    [[nodiscard]] bool contains(logging::LogLevel level, const std::string& text) const {
        for (const auto& message : messages(level)) {
            if (message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    void clear() {
        std::lock_guard lock(sink_->mutex);
        sink_->records.clear();
    }

private:
    struct CollectingSink : logging::Sink {
        void write(const logging::LogRecord& record) override {
            std::lock_guard lock(mutex);
            records.push_back(record);
        }
        mutable std::mutex mutex;
        std::vector<logging::LogRecord> records;
    };

    std::shared_ptr<CollectingSink> sink_;
    logging::SinkId id_;
};

} // namespace gemsight::testing
