// Connects the route groups to the wiring's providers.
#include "api/wired_routes.hpp"

#include "wiring/request_providers.hpp"
#include "wiring/service_providers.hpp"

namespace gemsight::api {

SettingsRouteDeps wired_settings_route_deps() {
    return {.user_setting_manager = [] { return wiring::get_user_setting_manager_dep(); }};
}

TaskRouteDeps wired_task_route_deps(std::vector<std::string> ui_origins) {
    return {
        .scanner_service = [] { return wiring::get_scanner_service(); },
        .game_window_manager = [] { return wiring::get_game_window_manager(); },
        .webview_window_manager = [] { return wiring::get_webview_window_manager(); },
        .scanner_engine = []() -> std::shared_ptr<core::AutomationEngine> {
            return wiring::get_scanner_engine_dep();
        },
        .one_time_recognition_engine = []() -> std::shared_ptr<core::AutomationEngine> {
            return wiring::get_one_time_recognition_engine_dep();
        },
        .delivery_claimer_engine = []() -> std::shared_ptr<core::AutomationEngine> {
            return wiring::get_delivery_claimer_engine_dep();
        },
        .ui_origins = std::move(ui_origins),
    };
}

StaticDataRouteDeps wired_static_data_route_deps() {
    return {.static_data_service = [] { return wiring::get_static_data_service(); }};
}

} // namespace gemsight::api
