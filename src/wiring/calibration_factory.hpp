// Builds the calibration task for one request: the game window's scaling pair measured now, the
// process's OCR labeller, and the engine over them.
#pragma once

#include "calibration/calibration_engine.hpp"
#include "game_data/static_game_data.hpp"
#include "layout/resolution_profile.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting_manager.hpp"
#include "window/window_actions_adapter.hpp"
#include "window/window_manager.hpp"

#include <memory>

namespace gemsight::wiring {

// The labeller over the process's OCR reader and the data set's stat names; null when this build or
// machine has no OCR (the reason is logged once).
[[nodiscard]] std::shared_ptr<const recognition::ocr::StatNameLabeller>
stat_name_labeller(const game_data::StaticGameData& static_game_data);

[[nodiscard]] std::shared_ptr<calibration::CalibrationEngine>
build_calibration_engine(scanner::ScannerContext ctx,
                         std::shared_ptr<window::WindowManager> game_window_manager,
                         std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                         std::shared_ptr<const layout::ResolutionProfile> profile,
                         std::shared_ptr<const recognition::ocr::StatNameLabeller> labeller,
                         calibration::CalibrationOptions options, calibration::ProfileSaver saver,
                         window::WindowActionsAdapter::Sleeper sleeper = {});

} // namespace gemsight::wiring
