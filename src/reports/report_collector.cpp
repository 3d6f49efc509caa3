// One report per essence-like task: begun at its start event, filled per cell, saved at its end.
#include "reports/report_collector.hpp"

#include "core/local_time.hpp"
#include "logging/logger.hpp"

#include <fmt/format.h>

#include <ctime>
#include <exception>
#include <utility>

namespace gemsight::reports {
namespace {

bool keeps_report(const std::string& task_type) {
    return task_type == "essence" || task_type == "undo";
}

} // namespace

std::string local_time_text(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    const std::tm local = core::local_time(seconds);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

ReportCollector::ReportCollector(std::shared_ptr<ReportStore> store, Clock clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

std::chrono::system_clock::time_point ReportCollector::now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

void ReportCollector::task_started(const core::TaskStartedEvent& event) {
    const std::lock_guard lock(mutex_);
    current_.reset();
    if (!keeps_report(event.task_type)) {
        return;
    }
    const auto moment = now();
    current_ = ScanReport{.name = report_name_for(moment),
                          .task_type = event.task_type,
                          .dry_run = event.dry_run,
                          .source_report = event.source_report,
                          .started_at = local_time_text(moment)};
}

void ReportCollector::essence(const core::EssenceEvent& event) {
    const std::lock_guard lock(mutex_);
    if (current_) {
        current_->records.push_back(event);
    }
}

void ReportCollector::page(const core::PageEvent& /*event*/) {}

void ReportCollector::claim_refresh(const core::ClaimRefreshEvent& /*event*/) {}

void ReportCollector::task_finished(const core::TaskFinishedEvent& event) {
    std::optional<ScanReport> report;
    {
        const std::lock_guard lock(mutex_);
        report = std::move(current_);
        current_.reset();
    }
    if (!report || event.task_type != report->task_type) {
        return;
    }
    report->finished_at = local_time_text(now());
    report->end_reason = std::string(core::to_string(event.reason));
    report->total = event.total;
    report->counts = event.counts;
    report->pace = event.pace;
    const auto& log = logging::logger();
    try {
        const std::string name = store_->save(std::move(*report));
        {
            const std::lock_guard lock(mutex_);
            last_saved_ = name;
        }
        log.info("扫描报告已保存：{}", name);
    } catch (const std::exception& e) {
        log.error("无法保存扫描报告：{}", e.what());
    } catch (...) {
        log.error("无法保存扫描报告：{}", "unknown error");
    }
}

std::optional<std::string> ReportCollector::last_saved() const {
    const std::lock_guard lock(mutex_);
    return last_saved_;
}

} // namespace gemsight::reports
