// The answer of one preflight: every check in a fixed order, the worst status and the time it took.
#pragma once

#include "preflight/check_result.hpp"
#include "preflight/preflight_screen.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gemsight::preflight {

struct PreflightReport {
    PreflightScreen screen = PreflightScreen::essence;
    std::vector<CheckResult>
        checks; // window, client_size, display_scaling, capture, screen, templates, settings
    double elapsed_ms = 0.0;
    std::string checked_at; // local time, "YYYY-mm-dd HH:MM:SS"

    [[nodiscard]] CheckStatus status() const { return worst_status(checks); }
    // The check with this id, or null.
    [[nodiscard]] const CheckResult* find(const std::string& id) const;
    [[nodiscard]] nlohmann::ordered_json to_json() const;
};

} // namespace gemsight::preflight
