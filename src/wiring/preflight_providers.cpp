// The preflight service, one per process.
#include "wiring/preflight_providers.hpp"

#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "profiles/profile_manifest.hpp"
#include "recognition/tasks/factories.hpp"
#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"
#include "wiring/request_providers.hpp"
#include "wiring/service_providers.hpp"

#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace gemsight::wiring {

namespace tasks = recognition::tasks;

namespace {

std::shared_ptr<preflight::PreflightService> make_preflight_service() {
    preflight::PreflightService::Sources sources;
    sources.probe = std::make_shared<preflight::DesktopGameWindowProbe>(get_game_window_manager());
    sources.matchers = &get_preflight_matchers;
    sources.user_setting = [] { return get_user_setting_manager_dep()->get_user_setting(); };
    sources.static_game_data = get_static_game_data();
    return std::make_shared<preflight::PreflightService>(std::move(sources));
}

// The profile's name and size from its profile.json, read again only when its revision changes.
std::optional<preflight::TemplateProfileFacts>
template_profile_facts(const tasks::TemplateOverride& templates) {
    if (templates.empty()) {
        return std::nullopt;
    }
    static std::mutex mutex;
    static std::optional<std::pair<tasks::TemplateOverride, preflight::TemplateProfileFacts>> last;
    const std::lock_guard lock(mutex);
    if (last && last->first == templates) {
        return last->second;
    }
    preflight::TemplateProfileFacts facts{.name = core::utf8_text(templates.dir.filename()),
                                          .client_size = {}};
    try {
        std::ifstream in(templates.dir / "profile.json", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const profiles::ProfileManifest manifest = profiles::parse_manifest(text);
        facts.name = manifest.name;
        facts.client_size = core::Size{manifest.client_width, manifest.client_height};
    } catch (const std::exception& error) {
        logging::logger().warning("模板配置 {} 的 profile.json 无法读取：{}", core::utf8_text(templates.dir),
                                  error.what());
    }
    last.emplace(templates, facts);
    return facts;
}

} // namespace

preflight::PreflightMatchers get_preflight_matchers() {
    using preflight::QuietTemplateMatcher;
    // One choice of templates for every matcher, even if the active profile changes meanwhile.
    const tasks::TemplateOverride templates = get_template_override_dep();
    preflight::PreflightMatchers matchers;
    matchers.screens.essence_scene = std::make_shared<const QuietTemplateMatcher<core::UISceneLabel>>(
        tasks::prepare_ui_scene_recognizer(templates));
    matchers.screens.delivery_scene = std::make_shared<const QuietTemplateMatcher<core::DeliverySceneLabel>>(
        tasks::prepare_delivery_scene_recognizer(templates));
    matchers.stats = std::make_shared<const QuietTemplateMatcher<std::string>>(
        tasks::prepare_attribute_recognizer(get_static_game_data(), templates));
    matchers.template_profile = template_profile_facts(templates);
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
