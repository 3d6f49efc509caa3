// The template profile endpoints over the profile store and the settings' active profile.
#include "api/profile_routes.hpp"

#include "api/json_response.hpp"
#include "logging/logger.hpp"
#include "profiles/profile_names.hpp"
#include "server/http_error.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

namespace gemsight::api {
namespace {

constexpr server::RouteOptions kProfileRoute{.execution = server::Execution::worker_pool,
                                             .foreign_pages = server::ForeignPages::refused};

// The store's refusals as answers: a missing profile 404, anything else it refuses 400.
template <typename Action> auto answering_profile_errors(Action&& action) {
    try {
        return action();
    } catch (const profiles::ProfileNotFoundError& error) {
        throw server::HttpError(404, error.what());
    } catch (const profiles::ProfileError& error) {
        throw server::HttpError(400, error.what());
    }
}

std::string route_name(const server::Request& request) {
    return std::string(request.param("name").value_or(""));
}

nlohmann::ordered_json list_answer(const profiles::TemplateProfileStore& store,
                                   const settings::UserSettingManager& manager) {
    const auto active = manager.get_user_setting().template_profile;
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (const auto& manifest : store.list()) {
        auto entry = profiles::manifest_to_json(manifest);
        entry.erase("version");
        entry["active"] = active && *active == manifest.name;
        listed.push_back(std::move(entry));
    }
    return {{"active", active ? nlohmann::ordered_json(*active) : nlohmann::ordered_json(nullptr)},
            {"profiles", std::move(listed)}};
}

void set_active_profile(settings::UserSettingManager& manager, const std::optional<std::string>& name) {
    auto setting = manager.get_user_setting();
    setting.template_profile = name;
    if (const auto failure = manager.update_from_user_setting(setting)) {
        throw server::HttpError(500, "Failed to save user setting to file: " + *failure);
    }
}

// RFC 6266 / 5987: an ASCII fallback and the UTF-8 name percent-encoded.
std::string attachment_header(const std::string& name) {
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::string_view("-._~").find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            encoded += fmt::format("%{:02X}", byte);
        }
    }
    return fmt::format("attachment; filename=\"profile.zip\"; filename*=UTF-8''{}.zip", encoded);
}

} // namespace

server::Router make_profile_routes(ProfileRouteDeps deps) {
    server::Router routes;
    routes.get(
        "/profiles",
        [deps](const server::Request&) {
            return ordered_json_response(list_answer(*deps.store(), *deps.user_setting_manager()));
        },
        kProfileRoute);
    routes.get(
        "/profiles/{name}/export",
        [deps](const server::Request& request) {
            const std::string name = route_name(request);
            server::Response response;
            response.content_type = "application/zip";
            response.body = answering_profile_errors([&] { return deps.store()->export_zip(name); });
            response.headers.set("Content-Disposition", attachment_header(name));
            return response;
        },
        kProfileRoute);
    routes.post(
        "/profiles/import",
        [deps](const server::Request& request) {
            const auto replace = request.query_value("replace");
            if (replace && *replace != "true" && *replace != "false") {
                throw server::HttpError(400, "replace must be true or false");
            }
            const auto existing = replace && *replace == "true" ? profiles::ExistingProfile::replace
                                                                : profiles::ExistingProfile::refuse;
            const auto manifest =
                answering_profile_errors([&] { return deps.store()->import_zip(request.body, existing); });
            logging::logger().info("已导入模板配置 {}。", manifest.name);
            auto answer = profiles::manifest_to_json(manifest);
            answer.erase("version");
            return ordered_json_response(answer);
        },
        kProfileRoute);
    routes.post(
        "/profiles/deactivate",
        [deps](const server::Request&) {
            const auto manager = deps.user_setting_manager();
            set_active_profile(*manager, std::nullopt);
            logging::logger().info("已改用内置模板。");
            return ordered_json_response(list_answer(*deps.store(), *manager));
        },
        kProfileRoute);
    routes.post(
        "/profiles/{name}/activate",
        [deps](const server::Request& request) {
            const std::string name = route_name(request);
            const auto store = deps.store();
            answering_profile_errors([&] {
                if (!store->exists(name)) {
                    throw profiles::ProfileNotFoundError(
                        fmt::format("no template profile named '{}'", profiles::printable_name(name)));
                }
                // A damaged profile is refused here rather than at the next scan.
                (void)store->load(name);
                return 0;
            });
            const auto manager = deps.user_setting_manager();
            set_active_profile(*manager, name);
            logging::logger().info("已启用模板配置 {}。", name);
            return ordered_json_response(list_answer(*store, *manager));
        },
        kProfileRoute);
    routes.del(
        "/profiles/{name}",
        [deps](const server::Request& request) {
            const std::string name = route_name(request);
            answering_profile_errors([&] {
                deps.store()->remove(name);
                return 0;
            });
            const auto manager = deps.user_setting_manager();
            if (manager->get_user_setting().template_profile == name) {
                set_active_profile(*manager, std::nullopt);
            }
            logging::logger().info("已删除模板配置 {}。", name);
            return ordered_json_response(list_answer(*deps.store(), *manager));
        },
        kProfileRoute);
    return routes;
}

} // namespace gemsight::api
