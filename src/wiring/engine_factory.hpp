// Builds a fresh automation engine for one request: the game window's adapter, the scaling pair
// measured now, and the engine over them.
#pragma once

#include "core/interfaces.hpp"
#include "delivery/delivery_claimer_engine.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/list_top_scroller.hpp"
#include "scanner/one_time_recognition_engine.hpp"
#include "scanner/scanner_engine.hpp"
#include "services/audio_service.hpp"
#include "settings/user_setting_manager.hpp"
#include "window/window_actions_adapter.hpp"
#include "window/window_manager.hpp"

#include <memory>

namespace gemsight::wiring {

// The profile for the game window's current client size. Raises WindowNotFoundError without a
// window and std::invalid_argument for a client area with no size.
[[nodiscard]] std::shared_ptr<const layout::ResolutionProfile>
resolution_profile_for_window(window::WindowManager& game_window_manager);

// A DraggableScannerEngine when the settings ask for page flipping, otherwise a ScannerEngine.
// `sleeper` replaces the adapter's waits (tests and tools pass a virtual clock's).
[[nodiscard]] std::shared_ptr<scanner::ScannerEngine>
build_scanner_engine(scanner::ScannerContext ctx, std::shared_ptr<window::WindowManager> game_window_manager,
                     std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                     std::shared_ptr<const layout::ResolutionProfile> profile,
                     window::WindowActionsAdapter::Sleeper sleeper = {});

// The undo of a report: the grid walk the report's run made (page flipping when its plan reaches past
// the first page, whatever the settings say now) with the plan to restore.
[[nodiscard]] std::shared_ptr<scanner::ScannerEngine>
build_undo_engine(scanner::ScannerContext ctx, std::shared_ptr<window::WindowManager> game_window_manager,
                  std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                  std::shared_ptr<const layout::ResolutionProfile> profile,
                  std::shared_ptr<const scanner::RestorePlan> plan,
                  window::WindowActionsAdapter::Sleeper sleeper = {});

[[nodiscard]] std::shared_ptr<scanner::OneTimeRecognitionEngine>
build_one_time_recognition_engine(scanner::ScannerContext ctx,
                                  std::shared_ptr<window::WindowManager> game_window_manager,
                                  std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                                  std::shared_ptr<const layout::ResolutionProfile> profile,
                                  window::WindowActionsAdapter::Sleeper sleeper = {});

// Brings the essence list back to its top, over the game window measured now.
[[nodiscard]] std::shared_ptr<scanner::ListTopScroller>
build_list_top_scroller(scanner::ScannerContext ctx,
                        std::shared_ptr<window::WindowManager> game_window_manager,
                        std::shared_ptr<const layout::ResolutionProfile> profile,
                        window::WindowActionsAdapter::Sleeper sleeper = {});

[[nodiscard]] std::shared_ptr<delivery::DeliveryClaimerEngine> build_delivery_claimer_engine(
    std::shared_ptr<window::WindowManager> game_window_manager,
    std::shared_ptr<const layout::ResolutionProfile> profile,
    std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer> delivery_scene_recognizer,
    std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer> delivery_job_reward_recognizer,
    std::shared_ptr<services::AudioService> audio_service,
    window::WindowActionsAdapter::Sleeper sleeper = {});

} // namespace gemsight::wiring
