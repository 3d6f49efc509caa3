// The local API client the hotkey handlers share: posts to the program's own server and never raises.
#include "hotkeys/hotkey_client.hpp"

#include "logging/logger.hpp"

#include <fmt/format.h>

#include <exception>
#include <mutex>

namespace gemsight::hotkeys {

namespace {

std::mutex shared_client_mutex;
std::shared_ptr<HotkeyClient> shared_client; // guarded by shared_client_mutex

std::string caller_name(std::string_view key_pressed) {
    return key_pressed.empty() ? std::string("HotkeyClient") : fmt::format("Hotkey '{}'", key_pressed);
}

} // namespace

std::string hotkey_base_url(const config::ServerConfig& config) {
    const bool ipv6 = config.api_host.find(':') != std::string::npos && config.api_host.front() != '[';
    return ipv6 ? fmt::format("http://[{}]:{}/api", config.api_host, config.api_port)
                : fmt::format("http://{}:{}/api", config.api_host, config.api_port);
}

HotkeyClient::HotkeyClient(const config::ServerConfig& config, std::chrono::milliseconds timeout)
    : base_url_(hotkey_base_url(config)), http_(timeout) {}

void HotkeyClient::post(std::string_view endpoint, const std::optional<nlohmann::ordered_json>& json,
                        std::string_view key_pressed) noexcept {
    const std::string caller = caller_name(key_pressed);
    while (!endpoint.empty() && endpoint.front() == '/') {
        endpoint.remove_prefix(1);
    }
    const std::string url = base_url_ + "/" + std::string(endpoint);
    const auto& log = logging::logger();
    try {
        std::optional<std::string> body;
        if (json) {
            body = json->dump();
        }
        const server::HttpClientResponse response = http_.post_json(url, body);
        if (response.status >= 200 && response.status <= 299) {
            log.debug("成功发送请求到 {}", url);
        } else {
            log.warning("{} 发送请求到 {} 后发生错误：{}, 响应内容: {}", caller, url, response.status,
                        response.body);
        }
    } catch (const std::exception& e) {
        log.warning("{} 发送请求到 {} 失败: {}", caller, url, e.what());
    } catch (...) {
        log.warning("{} 发送请求到 {} 失败: {}", caller, url, "unknown error");
    }
}

void HotkeyClient::close() {
    http_.close();
}

std::shared_ptr<HotkeyClient> get_hotkey_client() {
    std::lock_guard lock(shared_client_mutex);
    if (!shared_client) {
        shared_client = std::make_shared<HotkeyClient>(config::get_server_config());
    }
    return shared_client;
}

std::shared_ptr<HotkeyClient> create_shared_hotkey_client(const config::ServerConfig& config,
                                                          std::chrono::milliseconds timeout) {
    auto client = std::make_shared<HotkeyClient>(config, timeout);
    std::lock_guard lock(shared_client_mutex);
    shared_client = client;
    return client;
}

} // namespace gemsight::hotkeys
