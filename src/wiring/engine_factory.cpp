// Engine construction shared by the automation endpoints and the simulator tools.
#include "wiring/engine_factory.hpp"

#include "layout/logical_size.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "scanner/draggable_scanner_engine.hpp"
#include "window/scaling_wrappers.hpp"

namespace gemsight::wiring {
namespace {

// One adapter serves as both image source and window actions; the scaling pair fixes one scale
// factor from the client size measured now.
window::ScalingWrappers wrap_game_window(std::shared_ptr<window::WindowManager> game_window_manager,
                                         window::WindowActionsAdapter::Sleeper sleeper) {
    auto adapter =
        std::make_shared<window::WindowActionsAdapter>(std::move(game_window_manager), std::move(sleeper));
    return window::create_scaling_wrappers(adapter, adapter);
}

} // namespace

std::shared_ptr<const layout::ResolutionProfile>
resolution_profile_for_window(window::WindowManager& game_window_manager) {
    const core::Size client_size = game_window_manager.get_client_size();
    const layout::LogicalSize logical = layout::compute_logical_size(client_size.width, client_size.height);
    return layout::build_resolution_profile(logical.width, logical.height);
}

std::shared_ptr<scanner::ScannerEngine>
build_scanner_engine(scanner::ScannerContext ctx, std::shared_ptr<window::WindowManager> game_window_manager,
                     std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                     std::shared_ptr<const layout::ResolutionProfile> profile,
                     window::WindowActionsAdapter::Sleeper sleeper) {
    auto wrappers = wrap_game_window(std::move(game_window_manager), std::move(sleeper));
    if (user_setting_manager->get_user_setting().auto_page_flip) {
        return std::make_shared<scanner::DraggableScannerEngine>(
            std::move(ctx), wrappers.image_source, wrappers.window_actions, std::move(user_setting_manager),
            std::move(profile));
    }
    return std::make_shared<scanner::ScannerEngine>(std::move(ctx), wrappers.image_source,
                                                    wrappers.window_actions, std::move(user_setting_manager),
                                                    std::move(profile));
}

std::shared_ptr<scanner::ListTopScroller> build_list_top_scroller(
    scanner::ScannerContext ctx, std::shared_ptr<window::WindowManager> game_window_manager,
    std::shared_ptr<const layout::ResolutionProfile> profile, window::WindowActionsAdapter::Sleeper sleeper) {
    auto wrappers = wrap_game_window(std::move(game_window_manager), std::move(sleeper));
    return std::make_shared<scanner::ListTopScroller>(std::move(ctx), wrappers.image_source,
                                                      wrappers.window_actions, std::move(profile));
}

std::shared_ptr<scanner::ScannerEngine>
build_undo_engine(scanner::ScannerContext ctx, std::shared_ptr<window::WindowManager> game_window_manager,
                  std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                  std::shared_ptr<const layout::ResolutionProfile> profile,
                  std::shared_ptr<const scanner::RestorePlan> plan,
                  window::WindowActionsAdapter::Sleeper sleeper) {
    auto wrappers = wrap_game_window(std::move(game_window_manager), std::move(sleeper));
    const bool page_flip = plan->max_page() > 1;
    std::shared_ptr<scanner::ScannerEngine> engine;
    if (page_flip) {
        engine = std::make_shared<scanner::DraggableScannerEngine>(
            std::move(ctx), wrappers.image_source, wrappers.window_actions, std::move(user_setting_manager),
            std::move(profile));
    } else {
        engine = std::make_shared<scanner::ScannerEngine>(
            std::move(ctx), wrappers.image_source, wrappers.window_actions, std::move(user_setting_manager),
            std::move(profile));
    }
    engine->set_scan_options({.page_flip = page_flip, .restore_plan = std::move(plan)});
    return engine;
}

std::shared_ptr<scanner::OneTimeRecognitionEngine> build_one_time_recognition_engine(
    scanner::ScannerContext ctx, std::shared_ptr<window::WindowManager> game_window_manager,
    std::shared_ptr<settings::UserSettingManager> user_setting_manager,
    std::shared_ptr<const layout::ResolutionProfile> profile, window::WindowActionsAdapter::Sleeper sleeper) {
    auto wrappers = wrap_game_window(std::move(game_window_manager), std::move(sleeper));
    return std::make_shared<scanner::OneTimeRecognitionEngine>(
        std::move(ctx), wrappers.image_source, wrappers.window_actions, std::move(user_setting_manager),
        std::move(profile));
}

std::shared_ptr<delivery::DeliveryClaimerEngine> build_delivery_claimer_engine(
    std::shared_ptr<window::WindowManager> game_window_manager,
    std::shared_ptr<const layout::ResolutionProfile> profile,
    std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer> delivery_scene_recognizer,
    std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer> delivery_job_reward_recognizer,
    std::shared_ptr<services::AudioService> audio_service, window::WindowActionsAdapter::Sleeper sleeper) {
    auto wrappers = wrap_game_window(std::move(game_window_manager), std::move(sleeper));
    return std::make_shared<delivery::DeliveryClaimerEngine>(
        wrappers.image_source, wrappers.window_actions, std::move(profile),
        std::move(delivery_scene_recognizer), std::move(delivery_job_reward_recognizer),
        std::move(audio_service));
}

} // namespace gemsight::wiring
