// Assembly of the HTTP application: options from the configuration, the route trees and the mounts.
#pragma once

#include "api/system_routes.hpp"
#include "config/server_config.hpp"
#include "server/http_server.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gemsight::app {

// The UI's own origins: the served front end on localhost and, in development mode only, the
// development server (GEMSIGHT_DEV_URL).
[[nodiscard]] std::vector<std::string> ui_origins_for(const config::ServerConfig& config);

// Listen address, the UI origins for CORS, the accepted Host names and the three data mounts under
// root/resources.
[[nodiscard]] server::ServerOptions server_options_for(const config::ServerConfig& config,
                                                       const std::filesystem::path& root_dir);

// The /api tree (groups in their fixed order) and the /ws tree.
[[nodiscard]] server::Router build_routes(api::SystemRouteDeps system_deps);

// The server, built but not started.
[[nodiscard]] std::unique_ptr<server::HttpServer> get_server(const config::ServerConfig& config,
                                                             server::Router routes);

} // namespace gemsight::app
