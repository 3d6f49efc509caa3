// The stamping forwarder of a scan's events.
#include "scanner/estimate_stamping_sink.hpp"

#include <utility>

namespace gemsight::scanner {

EstimateStampingSink::EstimateStampingSink(std::shared_ptr<core::EventSink> inner)
    : inner_(inner ? std::move(inner) : std::make_shared<core::NullEventSink>()) {}

void EstimateStampingSink::set_estimate(std::optional<core::ScanEstimate> estimate) {
    const std::lock_guard lock(mutex_);
    estimate_ = estimate;
}

std::optional<core::ScanEstimate> EstimateStampingSink::estimate() const {
    const std::lock_guard lock(mutex_);
    return estimate_;
}

void EstimateStampingSink::task_started(const core::TaskStartedEvent& event) {
    inner_->task_started(event);
}

void EstimateStampingSink::essence(const core::EssenceEvent& event) {
    core::EssenceEvent stamped = event;
    stamped.estimate = estimate();
    inner_->essence(stamped);
}

void EstimateStampingSink::page(const core::PageEvent& event) {
    core::PageEvent stamped = event;
    stamped.estimate = estimate();
    inner_->page(stamped);
}

void EstimateStampingSink::claim_refresh(const core::ClaimRefreshEvent& event) {
    inner_->claim_refresh(event);
}

void EstimateStampingSink::task_finished(const core::TaskFinishedEvent& event) {
    inner_->task_finished(event);
}

} // namespace gemsight::scanner
