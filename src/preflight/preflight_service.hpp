// The process's preflight: runs the checks on request and remembers the last answer (for a bug
// report). Safe to call from several threads; runs do not overlap, so two callers never capture at
// the same time.
#pragma once

#include "preflight/preflight_runner.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace gemsight::preflight {

class PreflightService {
public:
    struct Sources {
        std::shared_ptr<GameWindowProbe> probe;
        // The matchers of the templates in force now, asked at every run, so a template profile
        // activated meanwhile is read with; cheap when nothing changed.
        std::function<PreflightMatchers()> matchers;
        std::function<settings::UserSetting()> user_setting; // the settings in force now
        std::shared_ptr<const game_data::StaticGameData> static_game_data;
    };

    // Every source must be present: std::invalid_argument otherwise.
    explicit PreflightService(Sources sources);

    [[nodiscard]] PreflightReport run(PreflightScreen screen);
    [[nodiscard]] std::optional<PreflightReport> last_report() const;

private:
    Sources sources_;
    std::mutex run_mutex_; // one run at a time
    mutable std::mutex last_mutex_;
    std::optional<PreflightReport> last_report_;
};

} // namespace gemsight::preflight
