// Per-request construction over the once-per-process objects.
#include "wiring/request_providers.hpp"

#include "config/paths.hpp"
#include "settings/user_setting_provider.hpp"
#include "wiring/engine_factory.hpp"
#include "wiring/process_environment.hpp"
#include "wiring/recognition_providers.hpp"
#include "wiring/service_providers.hpp"

namespace gemsight::wiring {

std::filesystem::path get_config_path_dep() {
    const auto& configured = detail::process_environment().config_path;
    return configured ? *configured : config::get_config_path();
}

std::filesystem::path get_screenshots_dir_dep() {
    return config::get_screenshots_dir();
}

std::shared_ptr<settings::UserSettingManager> get_user_setting_manager_at(const std::filesystem::path& path) {
    // The managers live as long as the process (they are never dropped), so a non-owning handle is
    // enough for the engines that keep one.
    return {std::shared_ptr<void>(), &settings::get_user_setting_manager_at(path)};
}

std::shared_ptr<settings::UserSettingManager> get_user_setting_manager_dep() {
    return get_user_setting_manager_at(get_config_path_dep());
}

std::shared_ptr<settings::UserSettingManager> default_user_setting_manager() {
    return get_user_setting_manager_dep();
}

std::shared_ptr<services::StaticDataService> get_static_data_service() {
    return std::make_shared<services::StaticDataService>(get_static_game_data());
}

std::shared_ptr<const layout::ResolutionProfile> get_resolution_profile_dep() {
    return resolution_profile_for_window(*get_game_window_manager());
}

std::shared_ptr<const layout::ResolutionProfile> get_resolution_profile() {
    return get_resolution_profile_dep();
}

std::shared_ptr<scanner::ScannerEngine> get_scanner_engine_dep() {
    return get_scanner_engine_dep(get_resolution_profile_dep());
}

std::shared_ptr<scanner::ScannerEngine>
get_scanner_engine_dep(std::shared_ptr<const layout::ResolutionProfile> profile) {
    return build_scanner_engine(get_scanner_context_dep(), get_game_window_manager(),
                                get_user_setting_manager_dep(), std::move(profile));
}

std::shared_ptr<scanner::ListTopScroller> get_list_top_scroller_dep() {
    return build_list_top_scroller(get_scanner_context_dep(), get_game_window_manager(),
                                   get_resolution_profile_dep());
}

std::shared_ptr<scanner::ScannerEngine>
get_undo_engine_dep(std::shared_ptr<const scanner::RestorePlan> plan) {
    return build_undo_engine(get_scanner_context_dep(), get_game_window_manager(),
                             get_user_setting_manager_dep(), get_resolution_profile_dep(), std::move(plan));
}

std::shared_ptr<scanner::OneTimeRecognitionEngine> get_one_time_recognition_engine_dep() {
    return get_one_time_recognition_engine_dep(get_resolution_profile_dep());
}

std::shared_ptr<scanner::OneTimeRecognitionEngine>
get_one_time_recognition_engine_dep(std::shared_ptr<const layout::ResolutionProfile> profile) {
    return build_one_time_recognition_engine(get_scanner_context_dep(), get_game_window_manager(),
                                             get_user_setting_manager_dep(), std::move(profile));
}

std::shared_ptr<delivery::DeliveryClaimerEngine> get_delivery_claimer_engine_dep() {
    return get_delivery_claimer_engine_dep(get_resolution_profile_dep());
}

std::shared_ptr<delivery::DeliveryClaimerEngine>
get_delivery_claimer_engine_dep(std::shared_ptr<const layout::ResolutionProfile> profile) {
    return build_delivery_claimer_engine(get_game_window_manager(), std::move(profile),
                                         get_delivery_scene_recognizer_dep(),
                                         get_delivery_job_reward_recognizer_dep(), get_audio_service());
}

} // namespace gemsight::wiring
