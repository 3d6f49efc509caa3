// The task service: one worker thread at a time under one re-entrant lock.
#include "services/scanner_service.hpp"

#include "logging/logger.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <utility>

namespace gemsight::services {
namespace {

// The name debuggers and thread lists show: glibc's, or on Windows MinGW's winpthreads, which keeps
// it for pthread_getname_np and hands it to an attached debugger.
void name_this_thread() {
#if defined(__linux__) || defined(_WIN32)
    ::pthread_setname_np(::pthread_self(), "ScannerThread");
#endif
}

scanner::ScannerEngine* as_grid_scanner(const std::shared_ptr<core::AutomationEngine>& engine) {
    return dynamic_cast<scanner::ScannerEngine*>(engine.get());
}

// What the worker reports around the engine's run; engines that do not report get no events.
class RunReporter {
public:
    RunReporter(core::AutomationEngine& engine, std::shared_ptr<core::EventSink> sink)
        : source_(dynamic_cast<core::EventSource*>(&engine)),
          grid_(dynamic_cast<scanner::ScannerEngine*>(&engine)), sink_(std::move(sink)) {}

    void started() const {
        if (active()) {
            sink_->task_started(source_->started_event());
        }
    }

    void finished(core::TaskEndReason reason) const {
        if (!active()) {
            return;
        }
        core::TaskFinishedEvent event{.task_type = std::string(source_->task_type()), .reason = reason};
        if (grid_ != nullptr) {
            event.total = grid_->get_total_essence_count();
            event.counts = grid_->get_weapon_essence_counts();
            event.skipped = grid_->get_skipped_essence_count();
            const scanner::GamePace::Summary pace = grid_->game_pace();
            event.pace = core::GamePaceFigures{.answers = pace.answers,
                                               .fastest_seconds = pace.fastest_seconds,
                                               .median_seconds = pace.median_seconds,
                                               .slowest_seconds = pace.slowest_seconds,
                                               .limit_seconds = pace.limit_seconds};
        }
        sink_->task_finished(event);
    }

    [[nodiscard]] core::TaskEndReason own_reason() const {
        return source_ != nullptr ? source_->end_reason() : core::TaskEndReason::completed;
    }

private:
    [[nodiscard]] bool active() const { return source_ != nullptr && sink_ != nullptr; }

    core::EventSource* source_;
    scanner::ScannerEngine* grid_;
    std::shared_ptr<core::EventSink> sink_;
};

} // namespace

ScannerService::ScannerService(std::shared_ptr<AudioService> audio_service,
                               std::shared_ptr<core::EventSink> event_sink)
    : audio_service_(std::move(audio_service)), event_sink_(std::move(event_sink)) {}

ScannerService::~ScannerService() {
    const std::lock_guard lock(mutex_);
    stop_event_.set();
    join_worker();
}

bool ScannerService::is_running() const {
    const std::lock_guard lock(mutex_);
    return worker_.joinable() && worker_state_ && !worker_state_->finished.load(std::memory_order_acquire);
}

void ScannerService::join_worker() {
    if (worker_.joinable()) {
        worker_.join();
    }
    worker_state_.reset();
}

bool ScannerService::start_allowed() const {
    if (is_closing()) {
        logging::logger().warning("程序正在退出，不再开始新任务。");
        return false;
    }
    if (in_place_work_) {
        logging::logger().warning("正在把基质列表滚动到顶部，请稍后再开始任务。");
        return false;
    }
    return true;
}

bool ScannerService::run_in_place_of_task(const std::function<void()>& work) {
    {
        const std::lock_guard lock(mutex_);
        if (is_closing() || in_place_work_ || is_running()) {
            return false;
        }
        in_place_work_ = true;
    }
    struct Release {
        ScannerService& service;
        ~Release() {
            const std::lock_guard lock(service.mutex_);
            service.in_place_work_ = false;
        }
    } release{*this};
    work();
    return true;
}

void ScannerService::refuse_new_tasks() {
    closing_.store(true, std::memory_order_release);
}

void ScannerService::close() {
    refuse_new_tasks();
    const std::lock_guard lock(mutex_);
    if (is_running()) {
        stop_scan();
    }
    // A worker that ended by itself may still be publishing its end (the report is saved then): the
    // exit waits for it, so nothing of the task is written after the program's last line.
    join_worker();
}

void ScannerService::start_scan(const ScannerFactory& scanner_factory) {
    const std::lock_guard lock(mutex_);
    const auto& log = logging::logger();
    if (!start_allowed()) {
        return;
    }
    if (is_running()) {
        log.warning("扫描已在运行中。");
        return;
    }
    // A worker that ended by itself is still recorded; it has returned, so this does not wait.
    join_worker();
    log.debug("正在启动扫描服务...");
    stop_event_.clear();
    std::shared_ptr<core::AutomationEngine> engine = scanner_factory();
    if (!engine) {
        throw std::invalid_argument("The scanner factory returned no engine");
    }
    // Building the engine takes a while (it measures the window); an exit may have begun meanwhile.
    if (!start_allowed()) {
        return;
    }
    current_engine_ = engine;
    if (auto* source = dynamic_cast<core::EventSource*>(engine.get()); source != nullptr && event_sink_) {
        source->set_event_sink(event_sink_);
    }

    auto state = std::make_shared<WorkerState>();
    worker_state_ = state;
    log.debug("Starting scanner thread.");
    worker_ = std::thread([engine, state, sink = event_sink_, stop_event = &stop_event_] {
        name_this_thread();
        const RunReporter reporter(*engine, sink);
        reporter.started();
        core::TaskEndReason reason = core::TaskEndReason::completed;
        try {
            engine->execute(*stop_event);
            reason = stop_event->is_set() ? core::TaskEndReason::stopped : reporter.own_reason();
        } catch (const std::exception& e) {
            reason = core::TaskEndReason::error;
            std::fprintf(stderr, "Exception in thread ScannerThread: %s\n", e.what());
            logging::logger().exception("Exception in thread ScannerThread: {}", e.what());
        } catch (...) {
            reason = core::TaskEndReason::error;
            std::fprintf(stderr, "Exception in thread ScannerThread: unknown error\n");
            logging::logger().exception("Exception in thread ScannerThread: {}", "unknown error");
        }
        // Not running any more before the stream says so: a client that asks for the status on
        // task_finished gets false. A new task still starts only after this thread has ended (the
        // start joins it), so its task_started follows this task_finished.
        state->finished.store(true, std::memory_order_release);
        reporter.finished(reason);
    });
    if (audio_service_) {
        audio_service_->play_enable();
    }
}

void ScannerService::stop_scan() {
    const std::lock_guard lock(mutex_);
    const auto& log = logging::logger();
    if (!is_running()) {
        log.warning("扫描未在运行。");
        return;
    }
    log.debug("正在停止扫描服务...");
    stop_event_.set();
    join_worker();
    log.debug("Scanner thread joined.");
    if (const auto* grid = as_grid_scanner(current_engine_)) {
        last_weapon_essence_counts_ = grid->get_weapon_essence_counts();
        last_skipped_essence_count_ = grid->get_skipped_essence_count();
    }
    current_engine_.reset();
    if (audio_service_) {
        audio_service_->play_disable();
    }
}

void ScannerService::toggle_scan(const ScannerFactory& scanner_factory) {
    const std::lock_guard lock(mutex_);
    if (is_running()) {
        stop_scan();
    } else {
        start_scan(scanner_factory);
    }
}

std::optional<TaskIdentity> ScannerService::running_task() const {
    const std::lock_guard lock(mutex_);
    if (!is_running() || !current_engine_) {
        return std::nullopt;
    }
    const auto* source = dynamic_cast<const core::EventSource*>(current_engine_.get());
    if (source == nullptr) {
        return TaskIdentity{.task_type = "unknown"};
    }
    const core::TaskStartedEvent started = source->started_event();
    return TaskIdentity{.task_type = started.task_type, .dry_run = started.dry_run};
}

StopOutcome ScannerService::stop_running_task(const std::optional<std::string>& task_type) {
    const std::lock_guard lock(mutex_);
    StopOutcome outcome;
    auto running = running_task();
    if (!running) {
        return outcome;
    }
    if (task_type && *task_type != running->task_type) {
        outcome.left_running = std::move(running);
        return outcome;
    }
    stop_scan();
    outcome.stopped = std::move(running);
    return outcome;
}

std::shared_ptr<core::AutomationEngine> ScannerService::get_current_engine() const {
    const std::lock_guard lock(mutex_);
    return current_engine_;
}

scanner::WeaponEssenceCounts ScannerService::get_weapon_essence_counts() const {
    const std::lock_guard lock(mutex_);
    if (const auto* grid = as_grid_scanner(current_engine_)) {
        return grid->get_weapon_essence_counts();
    }
    return last_weapon_essence_counts_;
}

int ScannerService::get_skipped_essence_count() const {
    const std::lock_guard lock(mutex_);
    if (const auto* grid = as_grid_scanner(current_engine_)) {
        return grid->get_skipped_essence_count();
    }
    return last_skipped_essence_count_;
}

} // namespace gemsight::services
