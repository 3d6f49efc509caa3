// Connects the diagnostic bundle endpoints to the wiring's providers.
#include "api/diagnostics_routes.hpp"

#include "api/system_routes.hpp"
#include "wiring/diagnostics_providers.hpp"

namespace gemsight::api {

DiagnosticsRouteDeps wired_diagnostics_route_deps() {
    return {
        .save_bundle =
            [] {
                return diagnostics::save_bundle(wiring::get_bundle_inputs(),
                                                *wiring::get_diagnostics_folder());
            },
        .diagnostics_dir = [] { return wiring::get_diagnostics_folder()->directory(); },
        .open_folder = open_folder_in_file_manager,
    };
}

} // namespace gemsight::api
