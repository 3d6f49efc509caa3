// Turns a WindowManager into the engine-facing WindowActions and ImageSource, adding waiting.
#pragma once

#include "core/interfaces.hpp"
#include "window/click_guard.hpp"
#include "window/window_manager.hpp"

#include <functional>
#include <memory>

namespace gemsight::window {

// One per task: its clicks and drags are refused (core::ClickRefusedError) once the game window has
// moved or changed size since the adapter was made, or the pointer is not where the task left it.
class WindowActionsAdapter final : public core::WindowActions, public core::ImageSource {
public:
    // Blocks the calling thread for a fractional number of seconds.
    using Sleeper = std::function<void(double seconds)>;

    // Without a sleeper, waits go through the manager's desktop clock (real time on a real desktop).
    explicit WindowActionsAdapter(std::shared_ptr<WindowManager> window_manager, Sleeper sleeper = {});

    [[nodiscard]] bool target_exists() override { return manager_->target_exists(); }
    [[nodiscard]] bool target_is_active() override { return manager_->target_is_active(); }
    bool restore() override { return manager_->restore(); }
    bool activate() override { return manager_->activate(); }
    bool show() override { return manager_->show(); }
    void click(int relative_x, int relative_y) override { manager_->click(relative_x, relative_y, &guard_); }
    void wait(double seconds) override { sleeper_(seconds); }
    [[nodiscard]] std::chrono::steady_clock::time_point now() override {
        return manager_->desktop().clock().now();
    }
    core::DragResult progressive_drag(int start_x, int start_y, int end_x, int end_y, int step = 50,
                                      double max_drag = 0.0,
                                      const core::DragStepCallback& on_step = {}) override {
        return manager_->progressive_drag(start_x, start_y, end_x, end_y, step, max_drag, on_step, &guard_);
    }

    [[nodiscard]] cv::Mat
    screenshot(const std::optional<core::Region>& relative_region = std::nullopt) override {
        return manager_->screenshot(relative_region);
    }
    [[nodiscard]] core::Size get_client_size() override { return manager_->get_client_size(); }

    [[nodiscard]] WindowManager& window_manager() { return *manager_; }

private:
    std::shared_ptr<WindowManager> manager_;
    Sleeper sleeper_;
    ClickGuard guard_;
};

} // namespace gemsight::window
