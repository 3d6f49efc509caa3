// Assembly of the HTTP application: options from the configuration, the route trees and the mounts.
#include "app/http_app.hpp"

#include "api/diagnostics_routes.hpp"
#include "api/stream_routes.hpp"
#include "api/wired_profile_routes.hpp"
#include "api/wired_routes.hpp"
#include "config/paths.hpp"
#include "wiring/stream_providers.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace gemsight::app {

std::vector<std::string> ui_origins_for(const config::ServerConfig& config) {
    std::vector<std::string> origins{fmt::format("http://localhost:{}", config.api_port)};
    // The development server's page is the UI only while Gemsight is told to load it; otherwise its
    // origin (by default localhost:3000, the port of many a local development server) is a stranger.
    if (config.dev_mode) {
        origins.push_back(config.dev_url);
    }
    return origins;
}

server::ServerOptions server_options_for(const config::ServerConfig& config,
                                         const std::filesystem::path& root_dir) {
    server::ServerOptions options;
    options.host = config.api_host;
    options.port = static_cast<std::uint16_t>(config.api_port);
    options.cors_origins = ui_origins_for(config);
    // A host the user configured is one the server serves, so its name is accepted too.
    if (std::find(options.allowed_hosts.begin(), options.allowed_hosts.end(), config.api_host) ==
        options.allowed_hosts.end()) {
        options.allowed_hosts.push_back(config.api_host);
    }
    const std::filesystem::path resources = root_dir / "resources";
    options.mounts = {
        {"/api/data", resources / "data", server::MountKind::files},
        {"/api/assets", resources / "assets", server::MountKind::files},
        {"/api/images", resources / "images", server::MountKind::files},
    };
    return options;
}

server::Router build_routes(api::SystemRouteDeps system_deps) {
    server::Router api_tree;
    // The groups of /api in their order: settings (/config), tasks, screenshots, static data
    // (/static), then the system group; then the scan reports, the preflight checks and the essence list.
    api_tree.include("/config", api::make_settings_routes(api::wired_settings_route_deps()));
    api_tree.include(
        "", api::make_task_routes(api::wired_task_route_deps(ui_origins_for(config::get_server_config()))));
    api::ScreenshotRouteDeps screenshot_deps =
        api::wired_screenshot_route_deps(ui_origins_for(config::get_server_config()));
    screenshot_deps.open_folder = system_deps.open_folder;
    api_tree.include("", api::make_screenshot_routes(std::move(screenshot_deps)));
    api_tree.include("/static", api::make_static_data_routes(api::wired_static_data_route_deps()));
    api_tree.include("", api::make_system_routes(std::move(system_deps)));
    api_tree.include("", api::make_report_routes(
                             api::wired_report_route_deps(ui_origins_for(config::get_server_config()))));
    api_tree.include("", api::make_preflight_routes(api::wired_preflight_route_deps()));
    api_tree.include("", api::make_diagnostics_routes(api::wired_diagnostics_route_deps()));
    api_tree.include("", api::make_profile_routes(api::wired_profile_route_deps()));
    api_tree.include(
        "", api::make_list_routes(api::wired_list_route_deps(ui_origins_for(config::get_server_config()))));
    api_tree.include("", api::make_calibration_routes(
                             api::wired_calibration_route_deps(ui_origins_for(config::get_server_config()))));

    server::Router ws_tree;
    ws_tree.include("", api::make_stream_routes({.log_service = wiring::get_log_service,
                                                 .event_service = wiring::get_event_service}));

    server::Router routes;
    routes.include("/api", api_tree);
    routes.include("/ws", ws_tree);
    return routes;
}

std::unique_ptr<server::HttpServer> get_server(const config::ServerConfig& config, server::Router routes) {
    return std::make_unique<server::HttpServer>(server_options_for(config, config::get_root_dir()),
                                                std::move(routes));
}

} // namespace gemsight::app
