// The settings endpoints over the settings manager.
#include "api/settings_routes.hpp"

#include "api/json_response.hpp"
#include "server/http_error.hpp"
#include "server/validation.hpp"
#include "settings/validation_error.hpp"

#include <utility>

namespace gemsight::api {
namespace {

// The settings problems, located inside the request body.
nlohmann::json body_problems(const settings::SettingsValidationError& error) {
    nlohmann::json problems = nlohmann::json::array();
    for (const auto& problem : error.problems()) {
        nlohmann::json entry = problem.to_json();
        nlohmann::json loc = nlohmann::json::array({"body"});
        for (const auto& step : entry["loc"]) {
            loc.push_back(step);
        }
        entry["loc"] = std::move(loc);
        problems.push_back(std::move(entry));
    }
    return problems;
}

server::Response settings_response(const settings::UserSettingManager& manager) {
    return ordered_json_response(manager.get_user_setting().to_json());
}

} // namespace

server::Router make_settings_routes(SettingsRouteDeps deps) {
    server::Router routes;
    // Reading takes the manager's lock, which a save holds while it flushes: off the I/O thread too.
    routes.get("", [deps](const server::Request&) { return settings_response(*deps.user_setting_manager()); },
               {.execution = server::Execution::worker_pool});
    routes.post("",
                [deps](const server::Request& request) {
                    const nlohmann::json body = server::parse_json_body(request);
                    const auto manager = deps.user_setting_manager();
                    // The body is validated first (422), then its version compared (400), as a
                    // model is read before the endpoint runs: a wrong version beside an invalid
                    // field answers 422.
                    settings::UserSetting validated;
                    try {
                        validated = settings::UserSetting::from_json(body);
                    } catch (const settings::SettingsValidationError& e) {
                        throw server::RequestValidationError(body_problems(e));
                    }
                    // The active template profile has its own endpoints: a record that does not name it
                    // keeps it (null goes back to the shipped templates).
                    if (!body.contains("template_profile")) {
                        validated.template_profile = manager->get_user_setting().template_profile;
                    }
                    const std::optional<std::string> save_failure =
                        manager->update_from_user_setting(validated);
                    // The change holds for this session only; saying so beats an answer that looks like
                    // success.
                    if (save_failure) {
                        throw server::HttpError(500, "Failed to save user setting to file: " + *save_failure);
                    }
                    return settings_response(*manager);
                },
                // Saving flushes the file to disk: off the I/O thread, like every route that waits.
                {.execution = server::Execution::worker_pool});
    return routes;
}

} // namespace gemsight::api
