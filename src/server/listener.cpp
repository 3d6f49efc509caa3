// Binding and the accept loop; every accepted connection becomes an HTTP session on the I/O thread.
#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/listener.hpp"

#include "server/close_on_exec.hpp"
#include "server/http_session.hpp"
#include "server/server_log.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace gemsight::server {

using asio::awaitable;
using asio::use_awaitable;

namespace {

constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);

// The session lives in the coroutine's frame for as long as it serves.
awaitable<void> serve_connection(ServerState& state, std::uint64_t id,
                                 std::shared_ptr<Connection> connection) {
    HttpSession session(state, id, std::move(connection));
    co_await session.run();
}

bool is_localhost_name(std::string_view host) {
    return host.size() == 9 && std::equal(host.begin(), host.end(), "localhost", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Every loopback address of the resolved list (IPv4 first, duplicates dropped); without any, the first
// address alone, as a name that is not loopback names one interface the user chose. "localhost" always
// means both loopback addresses, whatever the hosts file lists: browsers resolve it that way themselves.
std::vector<tcp::endpoint> listen_endpoints(std::string_view host,
                                            const tcp::resolver::results_type& results) {
    std::vector<tcp::endpoint> candidates;
    for (const auto& entry : results) {
        candidates.push_back(entry.endpoint());
    }
    if (is_localhost_name(host)) {
        const std::uint16_t port = results.begin()->endpoint().port();
        candidates.emplace_back(asio::ip::address_v4::loopback(), port);
        candidates.emplace_back(asio::ip::address_v6::loopback(), port);
    }
    std::vector<tcp::endpoint> loopback;
    for (const tcp::endpoint& endpoint : candidates) {
        if (endpoint.address().is_loopback() &&
            std::find(loopback.begin(), loopback.end(), endpoint) == loopback.end()) {
            loopback.push_back(endpoint);
        }
    }
    std::stable_partition(loopback.begin(), loopback.end(),
                          [](const tcp::endpoint& endpoint) { return endpoint.address().is_v4(); });
    if (loopback.empty()) {
        loopback.push_back(results.begin()->endpoint());
    }
    return loopback;
}

std::string endpoint_text(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    return address.is_v6() ? fmt::format("[{}]:{}", address.to_string(), endpoint.port())
                           : fmt::format("{}:{}", address.to_string(), endpoint.port());
}

} // namespace

std::uint16_t Listener::bind(const std::string& host, std::uint16_t port) {
    tcp::resolver resolver(state_.io);
    // No "configured addresses" filter: it hides ::1 on machines whose only IPv6 address is loopback.
    const auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::flags());
    if (results.empty()) {
        throw std::runtime_error("cannot resolve " + host);
    }
    std::optional<std::uint16_t> bound_port;
    std::exception_ptr first_error;
    for (tcp::endpoint endpoint : listen_endpoints(host, results)) {
        if (bound_port) {
            endpoint.port(*bound_port); // an ephemeral port is shared by every address
        }
        try {
            bind_endpoint(endpoint);
            if (!bound_port) {
                bound_port = acceptors_.back().local_endpoint().port();
            }
        } catch (const std::exception& e) {
            if (!bound_port && !first_error) {
                first_error = std::current_exception();
            }
            server_error_log().warning(
                fmt::format("Not listening on {}: {}", endpoint_text(endpoint), e.what()));
        }
    }
    if (!bound_port) {
        std::rethrow_exception(first_error);
    }
    return *bound_port;
}

void Listener::bind_endpoint(const tcp::endpoint& endpoint) {
    tcp::acceptor acceptor(state_.io);
    acceptor.open(endpoint.protocol());
    close_on_exec(acceptor.native_handle());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    if (endpoint.address().is_v6()) {
        acceptor.set_option(asio::ip::v6_only(true)); // its IPv4 twin has an acceptor of its own
    }
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    acceptors_.push_back(std::move(acceptor));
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
    bool failing = false;
    bool refusing = false;
    while (true) {
        beast::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
        if (ec) {
            if (!acceptor.is_open() || state_.shutting_down) {
                co_return;
            }
            // Out of file descriptors the pending connection stays queued and every retry fails at once:
            // pause instead of spinning, and say so once per run of failures.
            if (!failing) {
                server_error_log().warning(fmt::format("Accept failed: {}", ec.message()));
            }
            failing = true;
            asio::steady_timer pause(state_.io, kAcceptRetryPause);
            co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
            continue;
        }
        failing = false;
        if (state_.shutting_down) {
            co_return;
        }
        if (state_.connections.size() >= state_.options.max_connections && !state_.evict_longest_waiting()) {
            // Every connection is serving a request or a stream: the newcomer is turned away.
            if (!refusing) {
                server_error_log().warning(fmt::format("Connection limit of {} reached; refusing connections",
                                                       state_.options.max_connections));
            }
            refusing = true;
            socket.close(ec);
            continue;
        }
        refusing = false;
        // Asio opens accepted sockets inheritable; a program started while this one is open must not
        // keep the client's connection (spawned programs get only 0-2 besides).
        close_on_exec(socket.native_handle());
        // Answers are written whole; waiting to coalesce them only adds latency.
        socket.set_option(tcp::no_delay(true), ec);
        const std::uint64_t id = state_.next_id++;
        auto connection = std::make_shared<Connection>(std::move(socket));
        state_.connections.emplace(id, connection);
        asio::co_spawn(state_.io, serve_connection(state_, id, std::move(connection)), asio::detached);
    }
}

} // namespace gemsight::server
