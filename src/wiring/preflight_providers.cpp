// The preflight service, one per process.
#include "wiring/preflight_providers.hpp"

#include "wiring/recognition_providers.hpp"
#include "wiring/request_providers.hpp"
#include "wiring/service_providers.hpp"

#include <mutex>

namespace gemsight::wiring {

namespace {

std::shared_ptr<preflight::PreflightService> make_preflight_service() {
    preflight::PreflightService::Sources sources;
    sources.probe = std::make_shared<preflight::DesktopGameWindowProbe>(get_game_window_manager());
    sources.matchers = get_preflight_matchers();
    sources.user_setting = [] { return get_user_setting_manager_dep()->get_user_setting(); };
    sources.static_game_data = get_static_game_data();
    return std::make_shared<preflight::PreflightService>(std::move(sources));
}

} // namespace

preflight::PreflightMatchers get_preflight_matchers() {
    using preflight::QuietTemplateMatcher;
    preflight::PreflightMatchers matchers;
    matchers.screens.essence_scene =
        std::make_shared<const QuietTemplateMatcher<core::UISceneLabel>>(get_ui_scene_recognizer_dep());
    matchers.screens.delivery_scene = std::make_shared<const QuietTemplateMatcher<core::DeliverySceneLabel>>(
        get_delivery_scene_recognizer_dep());
    matchers.stats =
        std::make_shared<const QuietTemplateMatcher<std::string>>(get_attribute_recognizer_dep());
    return matchers;
}

std::shared_ptr<preflight::PreflightService> get_preflight_service() {
    static std::mutex mutex;
    static std::shared_ptr<preflight::PreflightService> service;
    const std::lock_guard lock(mutex);
    if (!service) {
        service = make_preflight_service();
    }
    return service;
}

} // namespace gemsight::wiring
