// The one background automation thread: starts, stops and toggles a task, plays the cues, keeps the
// essence counts of the last stopped scan.
#pragma once

#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "core/stop_event.hpp"
#include "scanner/scanner_engine.hpp"
#include "services/audio_service.hpp"
#include "services/system_service.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace gemsight::services {

// Which task runs: its kind as the events name it ("essence", "recognize_once", "delivery_claim",
// "undo"; "unknown" for an engine that does not report) and whether it is a preview.
struct TaskIdentity {
    std::string task_type;
    bool dry_run = false;
};

// What an explicit stop did: the task it stopped, or else the task it left running because it was
// of another kind than asked; both absent when nothing ran.
struct StopOutcome {
    std::optional<TaskIdentity> stopped;
    std::optional<TaskIdentity> left_running;
};

class ScannerService final : public RunningTaskControl {
public:
    // Makes the engine of a task; called only when a task really starts. May throw.
    using ScannerFactory = std::function<std::shared_ptr<core::AutomationEngine>()>;

    // Both optional: without an audio service no cue plays; without an event sink the engines
    // report to nobody.
    explicit ScannerService(std::shared_ptr<AudioService> audio_service = nullptr,
                            std::shared_ptr<core::EventSink> event_sink = nullptr);
    // Stops a task still running, so no worker outlives the service.
    ~ScannerService() override;
    ScannerService(const ScannerService&) = delete;
    ScannerService& operator=(const ScannerService&) = delete;

    // Starts the factory's engine on the worker thread "ScannerThread" and plays the enable cue;
    // with a task running, only warns. A failing factory's error reaches the caller.
    void start_scan(const ScannerFactory& scanner_factory);
    // Asks the running task to stop, waits with no limit for its worker, keeps a grid scan's counts
    // and plays the disable cue; with nothing running, only warns.
    void stop_scan() override;
    // Stops whatever runs, or else starts the factory's task, as one step.
    void toggle_scan(const ScannerFactory& scanner_factory);
    // Stops the running task, only when `task_type` is absent or names its kind, as one step; never
    // starts anything. With nothing running it only answers so (no warning, no cue).
    StopOutcome stop_running_task(const std::optional<std::string>& task_type = std::nullopt);
    // The running task, or absent.
    [[nodiscard]] std::optional<TaskIdentity> running_task() const;
    // Runs `work` on the caller's thread in place of a task, for a short step that moves the game
    // (scrolling its list) and must not meet a task's clicks: false, with nothing run, while a task
    // or another such step runs or the program exits. Until `work` returns, every start is refused.
    // The lock is not held meanwhile, so status reads and stops answer at once.
    bool run_in_place_of_task(const std::function<void()>& work);

    // The process is exiting: from now on every start is refused (logged, nothing runs). Takes no
    // lock, so a signal's thread can call it at once; a start already past its check still runs,
    // which close() then stops.
    void refuse_new_tasks() override;
    // Refuses new tasks and stops a running one, waiting for its worker. May be called again.
    void close() override;
    [[nodiscard]] bool is_closing() const { return closing_.load(std::memory_order_acquire); }

    [[nodiscard]] bool is_running() const override;
    [[nodiscard]] std::shared_ptr<core::AutomationEngine> get_current_engine() const;
    // The live counts of the current grid scan, or else those saved at the last stop.
    [[nodiscard]] scanner::WeaponEssenceCounts get_weapon_essence_counts() const;
    // Likewise for the essences a grid scan left alone because it could not be sure of them.
    [[nodiscard]] int get_skipped_essence_count() const;

private:
    // Whether the recorded worker has returned from its engine; set by the worker as it ends.
    struct WorkerState {
        std::atomic<bool> finished{false};
    };

    void join_worker();

    // Under the lock; true when the start may go on.
    bool start_allowed() const;

    mutable std::recursive_mutex mutex_;
    std::atomic<bool> closing_{false};
    bool in_place_work_ = false; // under mutex_
    std::shared_ptr<AudioService> audio_service_;
    std::shared_ptr<core::EventSink> event_sink_;
    core::StopEvent stop_event_;
    std::thread worker_;
    std::shared_ptr<WorkerState> worker_state_;
    std::shared_ptr<core::AutomationEngine> current_engine_;
    scanner::WeaponEssenceCounts last_weapon_essence_counts_;
    int last_skipped_essence_count_ = 0;
};

} // namespace gemsight::services
