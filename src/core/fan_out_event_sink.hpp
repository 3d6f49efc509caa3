// An event sink that hands every event to several others in turn (the event stream and the scan
// reports both listen to one task service).
#pragma once

#include "core/event_sink.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace gemsight::core {

class FanOutEventSink final : public EventSink {
public:
    // Null entries are dropped.
    explicit FanOutEventSink(std::vector<std::shared_ptr<EventSink>> sinks) {
        for (auto& sink : sinks) {
            if (sink) {
                sinks_.push_back(std::move(sink));
            }
        }
    }

    void task_started(const TaskStartedEvent& event) override {
        for (const auto& sink : sinks_) {
            sink->task_started(event);
        }
    }
    void essence(const EssenceEvent& event) override {
        for (const auto& sink : sinks_) {
            sink->essence(event);
        }
    }
    void page(const PageEvent& event) override {
        for (const auto& sink : sinks_) {
            sink->page(event);
        }
    }
    void claim_refresh(const ClaimRefreshEvent& event) override {
        for (const auto& sink : sinks_) {
            sink->claim_refresh(event);
        }
    }
    void task_finished(const TaskFinishedEvent& event) override {
        for (const auto& sink : sinks_) {
            sink->task_finished(event);
        }
    }

private:
    std::vector<std::shared_ptr<EventSink>> sinks_;
};

} // namespace gemsight::core
