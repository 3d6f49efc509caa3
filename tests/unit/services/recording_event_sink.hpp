// An event sink that keeps what it receives, for tests of the publishers.
#pragma once

#include "core/event_sink.hpp"

#include <mutex>
#include <vector>

namespace gemsight::testing {

class RecordingEventSink final : public core::EventSink {
public:
    void task_started(const core::TaskStartedEvent& event) override {
        const std::lock_guard lock(mutex_);
        started_.push_back(event);
    }
    void essence(const core::EssenceEvent& event) override {
        const std::lock_guard lock(mutex_);
        essences_.push_back(event);
    }
    void page(const core::PageEvent& event) override {
        const std::lock_guard lock(mutex_);
        pages_.push_back(event);
    }
    void claim_refresh(const core::ClaimRefreshEvent& event) override {
        const std::lock_guard lock(mutex_);
        refreshes_.push_back(event);
    }
    void task_finished(const core::TaskFinishedEvent& event) override {
        const std::lock_guard lock(mutex_);
        finished_.push_back(event);
    }

    std::vector<core::TaskStartedEvent> started() const {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<core::EssenceEvent> essences() const {
        const std::lock_guard lock(mutex_);
        return essences_;
    }
    std::vector<core::PageEvent> pages() const {
        const std::lock_guard lock(mutex_);
        return pages_;
    }
    std::vector<core::ClaimRefreshEvent> refreshes() const {
        const std::lock_guard lock(mutex_);
        return refreshes_;
    }
    std::vector<core::TaskFinishedEvent> finished() const {
        const std::lock_guard lock(mutex_);
        return finished_;
    }

    // True once every task that announced its start has announced its end as well. A worker stops
    // counting as running just before it publishes its end, so "idle" for a test means both.
    bool every_start_finished() const {
        const std::lock_guard lock(mutex_);
        return finished_.size() == started_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<core::TaskStartedEvent> started_;
    std::vector<core::EssenceEvent> essences_;
    std::vector<core::PageEvent> pages_;
    std::vector<core::ClaimRefreshEvent> refreshes_;
    std::vector<core::TaskFinishedEvent> finished_;
};

} // namespace gemsight::testing
