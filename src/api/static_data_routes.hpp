// The read-only catalogue endpoints under /api/static.
#pragma once

#include "server/router.hpp"
#include "services/static_data_service.hpp"

#include <functional>
#include <memory>

namespace gemsight::api {

struct StaticDataRouteDeps {
    // A service for one request (the wiring's get_static_data_service).
    std::function<std::shared_ptr<services::StaticDataService>()> static_data_service;
};

// GET /weapons/{weapon_id}, /weapons[?weapon_type_id=], /weapon_types, /rarity_colors,
// /essences/{stat_id}, /essences, relative to where the group is included ("/api/static").
[[nodiscard]] server::Router make_static_data_routes(StaticDataRouteDeps deps);

} // namespace gemsight::api
