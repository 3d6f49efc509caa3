// Window actions in logical pixels over actions in physical pixels: clicks and drags are mapped
// back to the window's real size.
#pragma once

#include "core/interfaces.hpp"

#include <memory>

namespace gemsight::window {

class ScalingWindowActions final : public core::WindowActions {
public:
    // `scale_factor` is logical / physical; throws std::invalid_argument unless finite and positive.
    ScalingWindowActions(std::shared_ptr<core::WindowActions> actions, double scale_factor);

    [[nodiscard]] double scale_factor() const { return scale_factor_; }

    [[nodiscard]] bool target_exists() override { return actions_->target_exists(); }
    [[nodiscard]] bool target_is_active() override { return actions_->target_is_active(); }
    bool restore() override { return actions_->restore(); }
    bool activate() override { return actions_->activate(); }
    bool show() override { return actions_->show(); }
    void wait(double seconds) override { actions_->wait(seconds); }
    [[nodiscard]] std::chrono::steady_clock::time_point now() override { return actions_->now(); }

    void click(int relative_x, int relative_y) override;
    // Step and cap are logical too; the callback is handed through unchanged, so it sees the
    // physical drag's step index and pointer position. The distance comes back in logical pixels.
    core::DragResult progressive_drag(int start_x, int start_y, int end_x, int end_y, int step = 50,
                                      double max_drag = 0.0,
                                      const core::DragStepCallback& on_step = {}) override;

    // One logical coordinate in physical pixels (ties to even).
    [[nodiscard]] int to_physical(int logical) const;

private:
    std::shared_ptr<core::WindowActions> actions_;
    double scale_factor_;
};

} // namespace gemsight::window
