// The profile endpoints' dependencies from the process's providers.
#include "api/wired_profile_routes.hpp"

#include "wiring/profile_providers.hpp"
#include "wiring/request_providers.hpp"

namespace gemsight::api {

ProfileRouteDeps wired_profile_route_deps() {
    return {.store = [] { return wiring::get_template_profile_store(); },
            .user_setting_manager = [] { return wiring::get_user_setting_manager_dep(); }};
}

} // namespace gemsight::api
