// One plain HTTP connection: reads requests, applies the host and origin policy, dispatches to routes
// and mounts, writes the answers, and hands an upgrade over to a WebSocket session. Internal to this
// folder.
#pragma once

#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/server_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdint>
#include <memory>

namespace gemsight::server {

class HttpSession {
public:
    HttpSession(ServerState& state, std::uint64_t id, std::shared_ptr<Connection> connection)
        : state_(state), id_(id), connection_(std::move(connection)) {}

    // Serves the connection until it closes, then unregisters it.
    asio::awaitable<void> run();

private:
    asio::awaitable<void> serve();
    asio::awaitable<void> upgrade(beast::http::request<beast::http::string_body> message, Request request);
    asio::awaitable<Response> handle(Request& request);
    asio::awaitable<Response> dispatch(Request& request);
    [[nodiscard]] Response call_handler(const Route& route, const Request& request) const;
    asio::awaitable<void> write_simple(const Response& response, unsigned version, bool keep_alive);
    // Returns false when the connection is no longer usable.
    asio::awaitable<bool> write_response(const Request& request, Response& response, unsigned version,
                                         bool keep_alive);

    ServerState& state_;
    std::uint64_t id_;
    std::shared_ptr<Connection> connection_;
};

} // namespace gemsight::server
