// The profile endpoints over the process's profile store and settings.
#pragma once

#include "api/profile_routes.hpp"

namespace gemsight::api {

[[nodiscard]] ProfileRouteDeps wired_profile_route_deps();

} // namespace gemsight::api
