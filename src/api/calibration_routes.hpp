// The calibration endpoints: start the calibration task and read what the last one found.
#pragma once

#include "core/interfaces.hpp"
#include "server/router.hpp"
#include "services/scanner_service.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gemsight::api {

struct CalibrationRequest {
    bool click_buttons = false;              // the player agreed to the button clicks and back
    std::optional<std::string> profile_name; // the profile to save into; absent: a dated name
};

struct CalibrationRouteDeps {
    std::function<std::shared_ptr<services::ScannerService>()> scanner_service;
    // The automation guards ("active", then "exists"); they raise to refuse.
    std::function<void(const server::Request&)> require_game_window;
    // A fresh calibration task over the game window as it is now. May throw (a bad profile name).
    std::function<std::shared_ptr<core::AutomationEngine>(const CalibrationRequest&)> calibration_engine;
};

// POST /start_calibration with an optional body {"click_buttons": bool, "profile_name": string}: guarded
// like every task; starts the calibration unless a task runs (then only warns, as a start does).
// GET /calibration_result: the summary of the running or last calibration (groups, labels,
// confidences, verification, the profile saved), or null when none ran since the last stop of another
// task. Both relative to "/api".
// GET /calibration_crop/{crop_id}: the crop (PNG) of one look-alike cluster of the last completed
// walk, by an id from a group's "look_ids" (its "crop_id" the first); 404 for any other id.
// POST /calibration_labels with {"labels": [{"crop_id": int, "stat_id": string or null}],
// "save_unverified": bool}: the player's corrections, one per look id; the stat templates are cut and
// verified again and the profile saved when every named group passes (or when save_unverified, then
// with the verified ones). Answers {"saved", "not_saved_because", "result"}; 409 while a task runs or when no
// completed calibration is there, 422 for an unknown crop id or stat id.
[[nodiscard]] server::Router make_calibration_routes(CalibrationRouteDeps deps);

} // namespace gemsight::api
