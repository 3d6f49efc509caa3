// The preflight endpoint: GET /preflight?screen=essence|delivery (relative to where the group is
// included, "/api") answers every check's status, message and fix.
#pragma once

#include "preflight/preflight_service.hpp"
#include "server/router.hpp"

#include <functional>
#include <memory>

namespace gemsight::api {

struct PreflightRouteDeps {
    std::function<std::shared_ptr<preflight::PreflightService>()> preflight_service;
};

// The checks capture the game window, so they run on the worker pool, and no other site's page may
// ask for them. Without `screen` the essence screen is checked; any other value is a 422.
[[nodiscard]] server::Router make_preflight_routes(PreflightRouteDeps deps);

} // namespace gemsight::api
