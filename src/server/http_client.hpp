// A small blocking HTTP client for calls to the program's own server (the hotkeys use it). Free of any
// networking library, so its users compile quickly; the Beast side is in http_client.cpp.
#pragma once

#include "server/http_types.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gemsight::server {

// No answer: a malformed URL, a refused connection, the time limit passed, or the client was closed.
class HttpClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HttpClientResponse {
    int status = 0;
    std::string body;
};

// The parts of an "http://host[:port]/path?query" URL.
struct HttpUrl {
    std::string host; // without brackets for an IPv6 address
    std::uint16_t port = 80;
    std::string target = "/"; // path and query, as written
};

// Throws HttpClientError for anything but a plain http URL with a host.
[[nodiscard]] HttpUrl parse_http_url(std::string_view url);

// One connection per request, so requests from several threads at once need no locking. The time
// limit covers the whole request: resolving, connecting, sending and reading the answer.
class HttpClient {
public:
    explicit HttpClient(std::chrono::milliseconds timeout);

    // Any status is an answer; only a missing answer throws HttpClientError.
    HttpClientResponse request(Method method, std::string_view url,
                               const std::optional<std::string>& body = {},
                               std::string_view content_type = "application/json");
    // POST with the body sent as JSON, or with no body at all.
    HttpClientResponse post_json(std::string_view url, const std::optional<std::string>& json_body);

    // Later requests fail; requests in flight finish.
    void close() { closed_ = true; }
    [[nodiscard]] bool is_closed() const { return closed_; }
    [[nodiscard]] std::chrono::milliseconds timeout() const { return timeout_; }

private:
    std::chrono::milliseconds timeout_;
    std::atomic<bool> closed_{false};
};

} // namespace gemsight::server
