// The local API client the hotkey handlers share: posts to the program's own server and never raises.
#pragma once

#include "config/server_config.hpp"
#include "server/http_client.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gemsight::hotkeys {

inline constexpr std::chrono::milliseconds HOTKEY_CLIENT_TIMEOUT{5000};

// "http://{api_host}:{api_port}/api"; an IPv6 address is put in brackets, as a URL needs.
[[nodiscard]] std::string hotkey_base_url(const config::ServerConfig& config);

// Safe to use from several threads at once: every request has its own connection.
class HotkeyClient {
public:
    explicit HotkeyClient(const config::ServerConfig& config,
                          std::chrono::milliseconds timeout = HOTKEY_CLIENT_TIMEOUT);

    // POSTs to base_url + "/" + `endpoint` (a leading "/" is dropped), with `json` as the body when
    // given. Success is logged at DEBUG; a status outside 200-299 and a missing answer at WARNING,
    // naming the key (`key_pressed`) and the URL. Nothing leaves this function.
    void post(std::string_view endpoint, const std::optional<nlohmann::ordered_json>& json = std::nullopt,
              std::string_view key_pressed = "") noexcept;
    // Later posts fail with the warning for a missing answer.
    void close();

    [[nodiscard]] const std::string& base_url() const { return base_url_; }

private:
    std::string base_url_;
    server::HttpClient http_;
};

// The shared client: made from get_server_config() by the first call unless bind_hotkeys made it.
[[nodiscard]] std::shared_ptr<HotkeyClient> get_hotkey_client();
// Makes a fresh shared client (the binding of the hotkeys does, so each binding starts with an open one).
std::shared_ptr<HotkeyClient>
create_shared_hotkey_client(const config::ServerConfig& config,
                            std::chrono::milliseconds timeout = HOTKEY_CLIENT_TIMEOUT);

} // namespace gemsight::hotkeys
