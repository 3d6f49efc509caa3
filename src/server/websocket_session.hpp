// One upgraded connection as the rest of this folder sees it: made by make_websocket_session, served by
// run(). Beast's WebSocket stream stays inside websocket_session.cpp, the one file that instantiates
// it. Internal to this folder.
#pragma once

#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/server_state.hpp"
#include "server/websocket.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gemsight::server {

// Everything but send()/close() runs on the I/O thread; those two post there.
class WebSocketSession : public WebSocketConnection {
public:
    // Cuts the connection without a closing handshake (a peer that never answered it).
    virtual void abort() = 0;

    // Accepts the upgrade and serves the connection until the peer or a close ends it.
    virtual asio::awaitable<void> run(beast::http::request<beast::http::string_body> upgrade) = 0;
};

// A session over an accepted socket; `queue_limit_bytes` bounds the frames waiting to be written before
// a peer that does not read is dropped.
[[nodiscard]] std::shared_ptr<WebSocketSession>
make_websocket_session(tcp::socket socket, Request request, std::shared_ptr<WebSocketHandler> handler,
                       std::uint64_t id, std::size_t queue_limit_bytes);

} // namespace gemsight::server
