// Builds the report of each essence scan, preview or undo from the engines' events and saves it when
// the run ends, however it ends; other tasks get no report.
#pragma once

#include "core/event_sink.hpp"
#include "reports/report_store.hpp"
#include "reports/scan_report.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace gemsight::reports {

class ReportCollector final : public core::EventSink {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `clock` names and dates the reports (the system clock when empty).
    explicit ReportCollector(std::shared_ptr<ReportStore> store, Clock clock = {});

    void task_started(const core::TaskStartedEvent& event) override;
    void essence(const core::EssenceEvent& event) override;
    void page(const core::PageEvent& event) override;
    void claim_refresh(const core::ClaimRefreshEvent& event) override;
    // Saves the report; a failure to write is logged, never thrown.
    void task_finished(const core::TaskFinishedEvent& event) override;

    // The name of the report saved last, if any.
    [[nodiscard]] std::optional<std::string> last_saved() const;

private:
    [[nodiscard]] std::chrono::system_clock::time_point now() const;

    std::shared_ptr<ReportStore> store_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::optional<ScanReport> current_;
    std::optional<std::string> last_saved_;
};

// "YYYY-mm-dd HH:MM:SS" in local time.
[[nodiscard]] std::string local_time_text(std::chrono::system_clock::time_point moment);

} // namespace gemsight::reports
