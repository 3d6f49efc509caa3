// The exit flow asked for through the API: stop any running task, then close the UI window.
#pragma once

#include <functional>
#include <memory>

namespace gemsight::services {

// What the exit flow needs of the background task service: whether a task runs, and a stop that
// waits for its worker to end.
class RunningTaskControl {
public:
    virtual ~RunningTaskControl() = default;
    [[nodiscard]] virtual bool is_running() const = 0;
    virtual void stop_scan() = 0;
    // From now on no task starts; returns at once.
    virtual void refuse_new_tasks() = 0;
    // No task starts any more, and a running one is stopped (waiting for its worker).
    virtual void close() = 0;
};

class SystemService {
public:
    // `close_ui_window` must be safe to call from any thread (the exit request runs off the UI thread).
    SystemService(std::shared_ptr<RunningTaskControl> scanner_service, std::function<void()> close_ui_window);

    // Refuses new tasks and stops a running one (waiting with no limit), then closes the UI window,
    // whose loop returning on the main thread sets the rest of the shutdown going. Returns before the
    // process ends.
    void exit_application();

private:
    std::shared_ptr<RunningTaskControl> scanner_service_;
    std::function<void()> close_ui_window_;
};

} // namespace gemsight::services
