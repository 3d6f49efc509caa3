// Small blocking HTTP and WebSocket clients for tests and benchmarks that talk to a real server on loopback.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gemsight::test_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 0;
    std::string body;
    HeaderList headers;
    bool keep_alive = false;

    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    [[nodiscard]] nlohmann::json json() const { return nlohmann::json::parse(body); }
};

// One keep-alive connection. The Host header is "127.0.0.1:<port>" unless `headers` names one; the target
// is sent exactly as given, so encoded and malformed paths reach the server untouched.
class HttpTestClient {
public:
    explicit HttpTestClient(std::uint16_t port, std::string host = "127.0.0.1");
    ~HttpTestClient();
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    HttpReply request(std::string_view method, std::string_view target, std::string body = {},
                      const HeaderList& headers = {});
    HttpReply get(std::string_view target, const HeaderList& headers = {}) {
        return request("GET", target, {}, headers);
    }
    HttpReply post(std::string_view target, std::string body = {}, const HeaderList& headers = {}) {
        return request("POST", target, std::move(body), headers);
    }
    // The two halves of request(), for a test that acts while the answer is outstanding.
    void send(std::string_view method, std::string_view target, std::string body = {},
              const HeaderList& headers = {});
    HttpReply receive();
    // Writes raw bytes, for malformed requests.
    void send_raw(std::string_view bytes);
    // True when the server has closed the connection (reads end of stream).
    bool closed_by_peer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One request on a fresh connection.
HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       std::string body = {}, const HeaderList& headers = {});

// The server answered the upgrade with a plain HTTP status.
class UpgradeRefused : public std::runtime_error {
public:
    explicit UpgradeRefused(int status)
        : std::runtime_error("upgrade refused with " + std::to_string(status)), status_(status) {}
    [[nodiscard]] int status() const { return status_; }

private:
    int status_;
};

class WebSocketTestClient {
public:
    // Throws UpgradeRefused when the server does not switch protocols.
    WebSocketTestClient(std::uint16_t port, std::string_view target, const HeaderList& headers = {});
    ~WebSocketTestClient();
    WebSocketTestClient(const WebSocketTestClient&) = delete;
    WebSocketTestClient& operator=(const WebSocketTestClient&) = delete;

    void send(std::string_view text);
    // The next text frame, or nothing once the server has closed the connection.
    std::optional<std::string> receive();
    // The close code the server sent, once receive() has returned nothing.
    [[nodiscard]] int close_code() const;
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gemsight::test_support
