// The preflight endpoint: query validation, the service call and the answer.
#include "api/preflight_routes.hpp"

#include "api/json_response.hpp"
#include "server/validation.hpp"

#include <string>
#include <utility>

namespace gemsight::api {

namespace {

preflight::PreflightScreen parse_screen_query(const server::Request& request) {
    const auto text = request.query_value("screen");
    if (!text) {
        return preflight::PreflightScreen::essence;
    }
    if (const auto screen = preflight::parse_preflight_screen(*text)) {
        return *screen;
    }
    server::ValidationProblems problems;
    const nlohmann::json input = std::string(*text);
    const std::string expected = "'essence' or 'delivery'";
    problems.add(nlohmann::json::array({"query", "screen"}), "Input should be " + expected, "enum", &input,
                 nlohmann::json{{"expected", expected}});
    problems.raise_if_any();
    return preflight::PreflightScreen::essence;
}

} // namespace

server::Router make_preflight_routes(PreflightRouteDeps deps) {
    server::Router routes;
    routes.get("/preflight",
               [deps = std::move(deps)](const server::Request& request) {
                   const preflight::PreflightScreen screen = parse_screen_query(request);
                   return ordered_json_response(deps.preflight_service()->run(screen).to_json());
               },
               {.execution = server::Execution::worker_pool, .foreign_pages = server::ForeignPages::refused});
    return routes;
}

} // namespace gemsight::api
