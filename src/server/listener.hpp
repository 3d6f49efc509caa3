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

    // Binds and listens; throws when the address cannot be resolved or bound. Returns the bound port.
    std::uint16_t bind(const std::string& host, std::uint16_t port);
    // Starts accepting on the I/O context (call on the I/O thread or before it runs).
    void start();
    // Stops accepting; connections already accepted go on.
    void close();

private:
    asio::awaitable<void> accept_loop(tcp::acceptor& acceptor);

    ServerState& state_;
    std::deque<tcp::acceptor> acceptors_; // a deque keeps each acceptor in place as more are added
};

} // namespace gemsight::server
