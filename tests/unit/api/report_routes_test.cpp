// The report endpoints' undo: its "a task is already running" check and its start are one step.
#include "api/report_routes.hpp"

#include "server/http_error.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace gemsight::api {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs until asked to stop.
class UntilStoppedEngine final : public core::AutomationEngine {
public:
    void execute(core::StopEvent& stop_event) override {
        while (!stop_event.is_set()) {
            std::this_thread::sleep_for(1ms);
        }
    }
};

// A saved run that clicked one button, so its undo has something to do.
reports::ScanReport clicked_report() {
    reports::ScanReport report{.name = "scan_20261215_100000",
                               .task_type = "essence",
                               .started_at = "2026-12-15 10:00:00",
                               .finished_at = "2026-12-15 10:01:00",
                               .end_reason = "finished",
                               .total = 1};
    core::EssenceEvent record;
    record.page = 1;
    record.row = 1;
    record.column = 1;
    record.stats = {std::string("attr_vigor"), std::string("attr_mind"), std::string("skill_tide")};
    record.levels = {1, 1, 1};
    record.rarity = "5";
    record.quality = "treasure";
    record.clicks = {{.button = "lock", .clicked = true, .verified = true}};
    record.actions = {"lock"};
    record.locked_after = true;
    report.records.push_back(record);
    return report;
}

// Another request's start arriving while the undo builds its engine (which measures the window, so it
// takes a while) must not make the undo answer 200 for a task that never started: either the undo
// runs, or it answers 409 and the other task runs.
TEST(ReportRoutes, AStartArrivingWhileTheUndoBuildsItsEngineCannotComeBetweenCheckAndStart) {
    const fs::path dir = fs::temp_directory_path() / ("gemsight-undo-race-" + std::to_string(::getpid()));
    auto store = std::make_shared<reports::ReportStore>(dir);
    store->save(clicked_report());
    auto service = std::make_shared<services::ScannerService>();
    const auto undo_engine = std::make_shared<UntilStoppedEngine>();
    const auto other_engine = std::make_shared<UntilStoppedEngine>();

    std::future<void> other_start;
    std::atomic<bool> other_started{false};
    const server::Router routes = make_report_routes({
        .report_store = [store] { return store; },
        .scanner_service = [service] { return service; },
        .run_guards = [](const server::Request&) {},
        .undo_engine =
            [&](std::shared_ptr<const scanner::RestorePlan>) -> std::shared_ptr<core::AutomationEngine> {
            // The other start, from another thread; give it every chance to land now.
            other_start = std::async(std::launch::async, [&] {
                service->start_scan([&] { return other_engine; });
                other_started = true;
            });
            for (int i = 0; i < 50 && !other_started; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            return undo_engine;
        },
    });
    const server::RouteMatch match = routes.match(server::Method::POST, "/reports/scan_20261215_100000/undo");
    ASSERT_EQ(match.kind, server::RouteMatch::Kind::found);
    server::Request request;
    request.method = server::Method::POST;
    request.params = match.params;
    int status = 200;
    try {
        (void)match.route->handler(request);
    } catch (const server::HttpError& e) {
        status = e.status();
    }
    other_start.wait();

    ASSERT_TRUE(service->is_running());
    if (status == 200) {
        EXPECT_EQ(service->get_current_engine(), undo_engine) << "answered 200 but the undo never started";
    } else {
        EXPECT_EQ(status, 409);
        EXPECT_EQ(service->get_current_engine(), other_engine);
    }
    service->stop_scan();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// With a task running, the undo answers 409 and builds nothing.
TEST(ReportRoutes, UndoWhileATaskRunsAnswers409) {
    const fs::path dir = fs::temp_directory_path() / ("gemsight-undo-busy-" + std::to_string(::getpid()));
    auto store = std::make_shared<reports::ReportStore>(dir);
    store->save(clicked_report());
    auto service = std::make_shared<services::ScannerService>();
    const auto running = std::make_shared<UntilStoppedEngine>();
    service->start_scan([&] { return running; });
    int built = 0;
    const server::Router routes = make_report_routes({
        .report_store = [store] { return store; },
        .scanner_service = [service] { return service; },
        .run_guards = [](const server::Request&) {},
        .undo_engine =
            [&](std::shared_ptr<const scanner::RestorePlan>) -> std::shared_ptr<core::AutomationEngine> {
            ++built;
            return std::make_shared<UntilStoppedEngine>();
        },
    });
    const server::RouteMatch match = routes.match(server::Method::POST, "/reports/scan_20261215_100000/undo");
    ASSERT_EQ(match.kind, server::RouteMatch::Kind::found);
    server::Request request;
    request.method = server::Method::POST;
    request.params = match.params;
    try {
        (void)match.route->handler(request);
        ADD_FAILURE() << "expected 409";
    } catch (const server::HttpError& e) {
        EXPECT_EQ(e.status(), 409);
        EXPECT_STREQ(e.what(), "A task is already running");
    }
    EXPECT_EQ(built, 0);
    EXPECT_EQ(service->get_current_engine(), running);
    service->stop_scan();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
} // namespace gemsight::api
