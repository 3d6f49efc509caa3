// Connects the route groups to the wiring's providers.
#include "api/wired_routes.hpp"

#include "calibration/profile_saving.hpp"
#include "config/paths.hpp"
#include "wiring/calibration_factory.hpp"
#include "wiring/guards.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/recognition_providers.hpp"
#include "wiring/request_providers.hpp"
#include "wiring/screenshot_providers.hpp"
#include "wiring/service_providers.hpp"

namespace gemsight::api {
namespace {

// The automation guards, "active" then "exists", as the task endpoints run them.
std::function<void(const server::Request&)> automation_guards(std::vector<std::string> ui_origins) {
    return [ui_origins = std::move(ui_origins)](const server::Request& request) {
        const auto game = wiring::get_game_window_manager();
        wiring::require_game_or_webview_is_active(*game, *wiring::get_webview_window_manager(),
                                                  is_ui_page_request(request, ui_origins)
                                                      ? wiring::RequestSource::ui_page
                                                      : wiring::RequestSource::other);
        wiring::require_game_window_exists(*game);
    };
}

} // namespace

SettingsRouteDeps wired_settings_route_deps() {
    return {.user_setting_manager = [] { return wiring::get_user_setting_manager_dep(); }};
}

TaskRouteDeps wired_task_route_deps(std::vector<std::string> ui_origins) {
    return {
        .scanner_service = [] { return wiring::get_scanner_service(); },
        .game_window_manager = [] { return wiring::get_game_window_manager(); },
        .webview_window_manager = [] { return wiring::get_webview_window_manager(); },
        .resolution_profile = [] { return wiring::get_resolution_profile_dep(); },
        .scanner_engine = [](const TaskRouteDeps::Profile& profile)
            -> std::shared_ptr<core::AutomationEngine> { return wiring::get_scanner_engine_dep(profile); },
        .one_time_recognition_engine =
            [](const TaskRouteDeps::Profile& profile) -> std::shared_ptr<core::AutomationEngine> {
            return wiring::get_one_time_recognition_engine_dep(profile);
        },
        .delivery_claimer_engine =
            [](const TaskRouteDeps::Profile& profile) -> std::shared_ptr<core::AutomationEngine> {
            return wiring::get_delivery_claimer_engine_dep(profile);
        },
        .ui_origins = std::move(ui_origins),
    };
}

StaticDataRouteDeps wired_static_data_route_deps() {
    return {.static_data_service = [] { return wiring::get_static_data_service(); }};
}

ScreenshotRouteDeps wired_screenshot_route_deps(std::vector<std::string> ui_origins) {
    return {
        .screenshot_service = [] { return wiring::get_screenshot_service(); },
        .screenshots_dir = [] { return wiring::get_screenshots_dir_dep(); },
        .resolution_profile = [] { return wiring::get_resolution_profile_dep(); },
        .require_game_window_exists =
            [](const server::Request&) {
                wiring::require_game_window_exists(*wiring::get_game_window_manager());
            },
        .require_game_or_webview_is_active =
            [ui_origins = std::move(ui_origins)](const server::Request& request) {
                wiring::require_game_or_webview_is_active(
                    *wiring::get_game_window_manager(), *wiring::get_webview_window_manager(),
                    is_ui_page_request(request, ui_origins) ? wiring::RequestSource::ui_page
                                                            : wiring::RequestSource::other);
            },
    };
}

ReportRouteDeps wired_report_route_deps(std::vector<std::string> ui_origins) {
    return {
        .report_store = [] { return wiring::get_report_store(); },
        .scanner_service = [] { return wiring::get_scanner_service(); },
        .run_guards = automation_guards(std::move(ui_origins)),
        .undo_engine =
            [](std::shared_ptr<const scanner::RestorePlan> plan) -> std::shared_ptr<core::AutomationEngine> {
            return wiring::get_undo_engine_dep(std::move(plan));
        },
    };
}

PreflightRouteDeps wired_preflight_route_deps() {
    return {.preflight_service = [] { return wiring::get_preflight_service(); }};
}

ListRouteDeps wired_list_route_deps(std::vector<std::string> ui_origins) {
    return {
        .scanner_service = [] { return wiring::get_scanner_service(); },
        .run_guards = automation_guards(std::move(ui_origins)),
        .list_top_scroller = [] { return wiring::get_list_top_scroller_dep(); },
    };
}

CalibrationRouteDeps wired_calibration_route_deps(std::vector<std::string> ui_origins) {
    return {
        .scanner_service = [] { return wiring::get_scanner_service(); },
        .require_game_window = automation_guards(std::move(ui_origins)),
        .calibration_engine =
            [](const CalibrationRequest& request) -> std::shared_ptr<core::AutomationEngine> {
            const auto game = wiring::get_game_window_manager();
            const auto static_game_data = wiring::get_static_game_data();
            auto store = std::make_shared<profiles::TemplateProfileStore>(config::get_root_dir());
            return wiring::build_calibration_engine(
                wiring::get_scanner_context_dep(), game, wiring::get_user_setting_manager_dep(),
                wiring::get_resolution_profile_dep(), wiring::stat_name_labeller(*static_game_data),
                {.click_buttons = request.click_buttons},
                calibration::profile_saver(std::move(store),
                                           request.profile_name.value_or(calibration::default_profile_name()),
                                           game->get_client_size()));
        },
    };
}

} // namespace gemsight::api
