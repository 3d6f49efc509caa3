// The server's lifespan: what runs on the server thread as it starts and as it stops.
#include "app/lifespan.hpp"

#include "app/welcome_banner.hpp"
#include "config/paths.hpp"
#include "hotkeys/bind_hotkeys.hpp"
#include "logging/logger.hpp"
#include "server/http_server.hpp"
#include "settings/user_setting_provider.hpp"
#include "wiring/service_providers.hpp"
#include "wiring/stream_providers.hpp"

#include <memory>

namespace gemsight::app {

Scope enter_log_stream_scope(const config::ServerConfig& config) {
    // The event stream lives exactly as long as the log stream; it is closed first.
    auto log_scope = std::make_shared<services::StreamScope>(wiring::get_log_service()->scope(config));
    auto event_scope = std::make_shared<services::StreamScope>(wiring::get_event_service()->scope());
    wiring::set_event_publisher(
        [events = wiring::get_event_service()](std::string line) { events->publish(std::move(line)); });
    return Scope([log_scope, event_scope] {
        wiring::set_event_publisher({});
        event_scope->leave();
        log_scope->leave();
    });
}

void log_server_configuration(const config::ServerConfig& config) {
    logging::logger().success("Server configuration: {}", config.describe());
}

void init_mount_frontend_build(server::HttpServer& server, const config::ServerConfig& config) {
    if (config.dev_mode) {
        return; // the UI comes from dev_url
    }
    const std::filesystem::path build_dir = config.dist_dir.empty()
                                                ? config::get_resource_dir() / "webui_dist"
                                                : std::filesystem::path(config.dist_dir);
    (void)server.mount_frontend(build_dir); // logs the missing-build error itself
}

void init_load_user_setting() {
    settings::init_load_user_setting();
}

Scope bind_hotkeys(const config::ServerConfig& config) {
    std::shared_ptr<hotkeys::HotkeyBinding> binding = hotkeys::bind_hotkeys(config);
    return Scope([binding]() mutable { binding.reset(); });
}

void Lifespan::startup(server::HttpServer& server) {
    log_stream_scope_.emplace(enter_log_stream_scope(config_));
    log_server_configuration(config_);
    init_mount_frontend_build(server, config_);
    init_load_user_setting();
    log_welcome_message();
    // The hotkeys call the server where it actually listens: a configured port 0 means the bound one.
    config::ServerConfig hotkey_config = config_;
    if (hotkey_config.api_port == 0) {
        hotkey_config.api_port = server.port();
    }
    hotkey_scope_.emplace(bind_hotkeys(hotkey_config));
}

void Lifespan::shutdown() {
    hotkey_scope_.reset();
    log_stream_scope_.reset();
}

} // namespace gemsight::app
