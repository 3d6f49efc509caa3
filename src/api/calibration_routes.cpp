// The calibration endpoints over the task service.
#include "api/calibration_routes.hpp"

#include "calibration/calibration_engine.hpp"
#include "profiles/profile_names.hpp"
#include "server/validation.hpp"

#include <utility>

namespace gemsight::api {
namespace {

CalibrationRequest read_calibration_request(const server::Request& request) {
    CalibrationRequest out;
    if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) {
        return out;
    }
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    out.click_buttons = reader.optional<bool>("click_buttons", false, true).value_or(false);
    if (reader.has("profile_name") && !body.at("profile_name").is_null()) {
        out.profile_name = reader.required<std::string>("profile_name");
        // The name becomes a folder: only a safe single path component is accepted.
        if (out.profile_name) {
            if (const std::string why = profiles::unsafe_name_reason(*out.profile_name); !why.empty()) {
                problems.add(reader.loc_of("profile_name"), "invalid profile name: " + why, "value_error",
                             &body.at("profile_name"));
            }
        }
    }
    problems.raise_if_any();
    return out;
}

// Starting waits for the task lock: off the I/O thread.
constexpr server::RouteOptions kWaits{.execution = server::Execution::worker_pool};

} // namespace

server::Router make_calibration_routes(CalibrationRouteDeps deps) {
    server::Router routes;
    routes.post(
        "/start_calibration",
        [deps](const server::Request& request) {
            const CalibrationRequest calibration = read_calibration_request(request);
            deps.require_game_window(request);
            const auto engine = deps.calibration_engine(calibration);
            deps.scanner_service()->start_scan([&engine] { return engine; });
            return server::Response::null_json();
        },
        kWaits);
    routes.get(
        "/calibration_result",
        [deps](const server::Request&) {
            const auto engine = std::dynamic_pointer_cast<calibration::CalibrationEngine>(
                deps.scanner_service()->get_current_engine());
            if (!engine) {
                return server::Response::null_json();
            }
            return server::Response::json(nlohmann::json(calibration::to_json(engine->result())));
        },
        kWaits);
    return routes;
}

} // namespace gemsight::api
