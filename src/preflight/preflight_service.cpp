// Runs the preflight over the process's sources and keeps the last answer.
#include "preflight/preflight_service.hpp"

#include <stdexcept>
#include <utility>

namespace gemsight::preflight {

PreflightService::PreflightService(Sources sources) : sources_(std::move(sources)) {
    if (!sources_.probe || !sources_.matchers || !sources_.user_setting || !sources_.static_game_data) {
        throw std::invalid_argument(
            "PreflightService needs a probe, its matchers, the settings and the game data");
    }
}

PreflightReport PreflightService::run(PreflightScreen screen) {
    const std::lock_guard run_lock(run_mutex_);
    const PreflightMatchers matchers = sources_.matchers();
    if (!matchers.screens.essence_scene || !matchers.screens.delivery_scene || !matchers.stats) {
        throw std::logic_error("PreflightService: the matchers source gave no matchers");
    }
    PreflightReport report =
        run_preflight(*sources_.probe, screen, matchers, sources_.user_setting(), *sources_.static_game_data);
    const std::lock_guard last_lock(last_mutex_);
    last_report_ = report;
    return report;
}

std::optional<PreflightReport> PreflightService::last_report() const {
    const std::lock_guard lock(last_mutex_);
    return last_report_;
}

} // namespace gemsight::preflight
