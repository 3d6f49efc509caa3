// Each endpoint calls the service operation of its name; single items answer 404 when absent.
#include "api/static_data_routes.hpp"

#include "api/json_response.hpp"
#include "server/http_error.hpp"

#include <optional>
#include <string>

namespace gemsight::api {

server::Router make_static_data_routes(StaticDataRouteDeps deps) {
    auto service = deps.static_data_service;
    server::Router routes;
    routes.get("/weapons/{weapon_id}", [service](const server::Request& request) {
        const auto weapon = service()->get_weapon(request.param("weapon_id").value_or(""));
        if (!weapon) {
            throw server::HttpError(404, "Weapon not found");
        }
        return ordered_json_response(services::to_json(*weapon));
    });
    routes.get("/weapons", [service](const server::Request& request) {
        std::optional<std::string> weapon_type_id;
        if (const auto value = request.query_value("weapon_type_id")) {
            weapon_type_id = std::string(*value);
        }
        return ordered_json_response(services::to_json(service()->list_weapons(weapon_type_id)));
    });
    routes.get("/weapon_types", [service](const server::Request&) {
        return ordered_json_response(services::to_json(service()->list_weapon_types()));
    });
    routes.get("/rarity_colors", [service](const server::Request&) {
        return ordered_json_response(services::to_json(service()->get_rarity_colors()));
    });
    routes.get("/essences/{stat_id}", [service](const server::Request& request) {
        const auto stat = service()->get_essence(request.param("stat_id").value_or(""));
        if (!stat) {
            throw server::HttpError(404, "Stat not found");
        }
        return ordered_json_response(services::to_json(*stat));
    });
    routes.get("/essences", [service](const server::Request&) {
        return ordered_json_response(services::to_json(service()->list_essences()));
    });
    return routes;
}

} // namespace gemsight::api
