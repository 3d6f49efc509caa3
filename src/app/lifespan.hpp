// The server's lifespan: what runs on the server thread as it starts and as it stops.
//
// Start half, in order: enter the UI log stream, log the configuration, mount the front end, load the
// user settings, log the welcome banner, bind the hotkeys. The shutdown half leaves the two scopes in
// reverse order. Steps whose services are not built yet are marked "Hook:" below and in lifespan.cpp.
#pragma once

#include "config/server_config.hpp"

#include <functional>
#include <optional>

namespace gemsight::server {
class HttpServer;
}

namespace gemsight::app {

// Runs its exit action once, when left.
class Scope {
public:
    Scope() = default;
    explicit Scope(std::function<void()> on_exit) : on_exit_(std::move(on_exit)) {}
    Scope(Scope&& other) noexcept : on_exit_(std::exchange(other.on_exit_, nullptr)) {}
    Scope& operator=(Scope&& other) noexcept {
        if (this != &other) {
            leave();
            on_exit_ = std::exchange(other.on_exit_, nullptr);
        }
        return *this;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { leave(); }

    void leave() {
        if (auto action = std::exchange(on_exit_, nullptr)) {
            action();
        }
    }

private:
    std::function<void()> on_exit_;
};

// The steps of the start half, one function each.
// Adds the UI log sink and starts the log and event broadcasters; leaving stops them (sink first).
[[nodiscard]] Scope enter_log_stream_scope(const config::ServerConfig& config);
void log_server_configuration(const config::ServerConfig& config);
void init_mount_frontend_build(server::HttpServer& server, const config::ServerConfig& config);
// Loads or creates config.json through the default user-setting manager.
void init_load_user_setting();
// Binds the global hotkeys; leaving closes the hotkey client and unbinds them.
[[nodiscard]] Scope bind_hotkeys(const config::ServerConfig& config);

class Lifespan {
public:
    explicit Lifespan(config::ServerConfig config) : config_(std::move(config)) {}

    void startup(server::HttpServer& server);
    void shutdown();

private:
    config::ServerConfig config_;
    std::optional<Scope> log_stream_scope_;
    std::optional<Scope> hotkey_scope_;
};

} // namespace gemsight::app
