// Forwards a scan's events and stamps the walk's latest estimate on its essence and page events, so
// whoever shows progress learns the total with the events it already reads.
#pragma once

#include "core/event_sink.hpp"

#include <memory>
#include <mutex>
#include <optional>

namespace gemsight::scanner {

class EstimateStampingSink final : public core::EventSink {
public:
    // Without an inner sink the events go nowhere.
    explicit EstimateStampingSink(std::shared_ptr<core::EventSink> inner);

    void set_estimate(std::optional<core::ScanEstimate> estimate);
    [[nodiscard]] std::optional<core::ScanEstimate> estimate() const;

    void task_started(const core::TaskStartedEvent& event) override;
    void essence(const core::EssenceEvent& event) override;
    void page(const core::PageEvent& event) override;
    void claim_refresh(const core::ClaimRefreshEvent& event) override;
    void task_finished(const core::TaskFinishedEvent& event) override;

private:
    std::shared_ptr<core::EventSink> inner_;
    mutable std::mutex mutex_;
    std::optional<core::ScanEstimate> estimate_;
};

} // namespace gemsight::scanner
