// One upgraded connection: the handshake, the read loop that feeds its handler, and a write queue with
// one frame in flight at a time. Internal to this folder.
#pragma once

#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/server_state.hpp"
#include "server/websocket.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace gemsight::server {

// Everything but send()/close() runs on the I/O thread; those two post there.
class WebSocketSession final : public WebSocketConnection,
                               public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(tcp::socket socket, Request request, std::shared_ptr<WebSocketHandler> handler,
                     std::uint64_t id, std::size_t queue_limit_bytes);

    void send(std::string text) override;
    void close() override;
    [[nodiscard]] bool is_open() const override { return usable_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t id() const override { return id_; }
    [[nodiscard]] const Request& request() const override { return request_; }

    // Cuts the connection without a closing handshake (a peer that never answered it).
    void abort();

    // Accepts the upgrade and serves the connection until the peer or a close ends it.
    asio::awaitable<void> run(beast::http::request<beast::http::string_body> upgrade);

private:
    template <typename F> void notify(F&& callback);
    void start_writer();
    void begin_close();
    // One frame in flight at a time; a close waits until the queue has drained.
    static asio::awaitable<void> write_queue(std::shared_ptr<WebSocketSession> self);

    beast::websocket::stream<beast::tcp_stream> ws_;
    Request request_;
    std::shared_ptr<WebSocketHandler> handler_;
    std::uint64_t id_;
    std::size_t queue_limit_bytes_;
    std::deque<std::string> queue_;
    std::size_t queued_bytes_ = 0;
    std::atomic<bool> usable_{false}; // open and not closing; read from any thread
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool close_after_writes_ = false;
    bool close_requested_ = false;
};

} // namespace gemsight::server
