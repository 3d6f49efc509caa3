// A sink that keeps every record it receives, for tests that check what was logged.
#pragma once

#include "logging/log_core.hpp"

#include <mutex>
#include <vector>

namespace gemsight::logging::testing_support {

class CapturingSink : public Sink {
public:
    void write(const LogRecord& record) override {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
    }
    [[nodiscard]] std::vector<LogRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

} // namespace gemsight::logging::testing_support
