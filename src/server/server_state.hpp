// What the listener, the HTTP sessions and the server's lifecycle share: options, routes, policy, the
// I/O context and worker pool, and the registry of open connections. Internal to this folder.
#pragma once

#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/http_server.hpp"
#include "server/request_policy.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace gemsight::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

class WebSocketSession;

// One accepted TCP connection: plain HTTP until it upgrades, then owned by its WebSocket session.
struct Connection {
    explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    bool busy = false; // a request is in flight: a stop lets it finish
    std::shared_ptr<WebSocketSession> websocket;
    // Since when the connection has been waiting for a request (while not busy); the one waiting
    // longest is closed first when the connection cap is reached.
    std::chrono::steady_clock::time_point waiting_since = std::chrono::steady_clock::now();
    bool evicted = false;

    [[nodiscard]] bool evictable() const { return !busy && !websocket && !evicted; }
};

// Everything here is touched on the I/O thread only, except the fields marked otherwise.
struct ServerState {
    ServerState(ServerOptions server_options, Router routes)
        : options(std::move(server_options)), router(std::move(routes)),
          policy(options.cors_origins, options.allowed_hosts), mounts(options.mounts) {}

    ServerOptions options;
    Router router;
    RequestPolicy policy;
    std::vector<StaticMount> mounts;
    std::optional<StaticMount> frontend;

    asio::io_context io{1};
    std::unique_ptr<asio::thread_pool> pool; // handlers that may wait; any thread
    asio::steady_timer drained{io};          // wakes the shutdown when a connection ends

    bool shutting_down = false;
    std::map<std::uint64_t, std::shared_ptr<Connection>> connections;
    std::uint64_t next_id = 1; // connection and WebSocket ids

    // Closes the connection that has waited longest for a request; false when every one is busy.
    bool evict_longest_waiting() {
        std::shared_ptr<Connection> oldest;
        for (const auto& [id, connection] : connections) {
            if (connection->evictable() && (!oldest || connection->waiting_since < oldest->waiting_since)) {
                oldest = connection;
            }
        }
        if (!oldest) {
            return false;
        }
        oldest->evicted = true;
        beast::error_code ec;
        oldest->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        oldest->stream.socket().cancel(ec);
        return true;
    }

    void connection_finished(std::uint64_t id) {
        connections.erase(id);
        if (shutting_down) {
            drained.cancel();
        }
    }
};

} // namespace gemsight::server
