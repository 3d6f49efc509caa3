// Providers that make a fresh object per request (engines, the static data service, the layout for
// the window's size now) and the settings managers per file.
#pragma once

#include "delivery/delivery_claimer_engine.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/list_top_scroller.hpp"
#include "scanner/one_time_recognition_engine.hpp"
#include "scanner/scanner_engine.hpp"
#include "services/static_data_service.hpp"
#include "settings/user_setting_manager.hpp"

#include <filesystem>
#include <memory>

namespace gemsight::wiring {

// config.json in the root directory (or the path the process environment names).
[[nodiscard]] std::filesystem::path get_config_path_dep();
[[nodiscard]] std::filesystem::path get_screenshots_dir_dep();

// One manager per absolute file path, links followed; two spellings of one file give one manager.
[[nodiscard]] std::shared_ptr<settings::UserSettingManager>
get_user_setting_manager_at(const std::filesystem::path& path);
// The manager of config.json, for requests and for use outside them.
[[nodiscard]] std::shared_ptr<settings::UserSettingManager> get_user_setting_manager_dep();
[[nodiscard]] std::shared_ptr<settings::UserSettingManager> default_user_setting_manager();

[[nodiscard]] std::shared_ptr<services::StaticDataService> get_static_data_service();

// The layout for the game window's current client size. Raises WindowNotFoundError without the
// window and std::invalid_argument for a client area with no size.
[[nodiscard]] std::shared_ptr<const layout::ResolutionProfile> get_resolution_profile_dep();
[[nodiscard]] std::shared_ptr<const layout::ResolutionProfile> get_resolution_profile();

// Fresh engines over the game window, measured now: a DraggableScannerEngine when the settings ask
// for page flipping, else a ScannerEngine; the one-shot recognition; the delivery claimer.
[[nodiscard]] std::shared_ptr<scanner::ScannerEngine> get_scanner_engine_dep();
[[nodiscard]] std::shared_ptr<scanner::OneTimeRecognitionEngine> get_one_time_recognition_engine_dep();
// The undo engine of a plan, over the game window measured now.
[[nodiscard]] std::shared_ptr<scanner::ScannerEngine>
get_undo_engine_dep(std::shared_ptr<const scanner::RestorePlan> plan);
[[nodiscard]] std::shared_ptr<delivery::DeliveryClaimerEngine> get_delivery_claimer_engine_dep();
// The same over a layout the request has already built, so one request measures it once.
[[nodiscard]] std::shared_ptr<scanner::ScannerEngine>
get_scanner_engine_dep(std::shared_ptr<const layout::ResolutionProfile> profile);
[[nodiscard]] std::shared_ptr<scanner::OneTimeRecognitionEngine>
get_one_time_recognition_engine_dep(std::shared_ptr<const layout::ResolutionProfile> profile);
[[nodiscard]] std::shared_ptr<delivery::DeliveryClaimerEngine>
get_delivery_claimer_engine_dep(std::shared_ptr<const layout::ResolutionProfile> profile);
// Brings the essence list back to its top, over the game window measured now.
[[nodiscard]] std::shared_ptr<scanner::ListTopScroller> get_list_top_scroller_dep();

} // namespace gemsight::wiring
