// Binding and the accept loop; every accepted connection becomes an HTTP session on the I/O thread.
#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/listener.hpp"

#include "server/http_session.hpp"
#include "server/server_log.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <stdexcept>

namespace gemsight::server {

using asio::awaitable;
using asio::use_awaitable;

namespace {

// The session lives in the coroutine's frame for as long as it serves.
awaitable<void> serve_connection(ServerState& state, std::uint64_t id,
                                 std::shared_ptr<Connection> connection) {
    HttpSession session(state, id, std::move(connection));
    co_await session.run();
}

} // namespace

std::uint16_t Listener::bind(const std::string& host, std::uint16_t port) {
    tcp::resolver resolver(state_.io);
    const auto results = resolver.resolve(host, std::to_string(port));
    if (results.empty()) {
        throw std::runtime_error("cannot resolve " + host);
    }
    const tcp::endpoint endpoint = *results.begin();
    tcp::acceptor& acceptor = acceptors_.emplace_back(state_.io);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    return acceptor.local_endpoint().port();
}

void Listener::start() {
    for (auto& acceptor : acceptors_) {
        asio::co_spawn(state_.io, accept_loop(acceptor), asio::detached);
    }
}

void Listener::close() {
    for (auto& acceptor : acceptors_) {
        beast::error_code ec;
        acceptor.close(ec);
    }
}

awaitable<void> Listener::accept_loop(tcp::acceptor& acceptor) {
    while (true) {
        beast::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
        if (ec) {
            if (!acceptor.is_open() || state_.shutting_down) {
                co_return;
            }
            server_error_log().warning(fmt::format("Accept failed: {}", ec.message()));
            continue;
        }
        if (state_.shutting_down) {
            co_return;
        }
        // Answers are written whole; waiting to coalesce them only adds latency.
        socket.set_option(tcp::no_delay(true), ec);
        const std::uint64_t id = state_.next_id++;
        auto connection = std::make_shared<Connection>(std::move(socket));
        state_.connections.emplace(id, connection);
        asio::co_spawn(state_.io, serve_connection(state_, id, std::move(connection)), asio::detached);
    }
}

} // namespace gemsight::server
