// The listening side of the server: binds the configured address and accepts connections, each served
// by an HTTP session. Internal to this folder.
#pragma once

#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/server_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <deque>
#include <string>

namespace gemsight::server {

class Listener {
public:
    explicit Listener(ServerState& state) : state_(state) {}

    // Binds and listens; returns the bound port. A name that resolves to loopback addresses ("localhost":
    // 127.0.0.1 and ::1) is served on every one of them with the same port, so callers of either reach
    // the server; an address family the machine lacks is skipped with a warning. Throws when the name
    // cannot be resolved or no address can be bound.
    std::uint16_t bind(const std::string& host, std::uint16_t port);
    // Starts accepting on the I/O context (call on the I/O thread or before it runs).
    void start();
    // Stops accepting; connections already accepted go on.
    void close();

private:
    void bind_endpoint(const tcp::endpoint& endpoint);
    asio::awaitable<void> accept_loop(tcp::acceptor& acceptor);

    ServerState& state_;
    std::deque<tcp::acceptor> acceptors_; // a deque keeps each acceptor in place as more are added
};

} // namespace gemsight::server
