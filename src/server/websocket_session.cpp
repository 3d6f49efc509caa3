// One upgraded connection: handshake, read loop, and a write queue with one frame in flight.
#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/websocket_session.hpp"

#include "server/server_log.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <fmt/format.h>

#include <atomic>
#include <deque>
#include <string>

namespace gemsight::server {

namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;

namespace {

// The session over Beast's WebSocket stream: one write in flight at a time, a queue behind it.
class BeastWebSocketSession final : public WebSocketSession,
                                    public std::enable_shared_from_this<BeastWebSocketSession> {
public:
    BeastWebSocketSession(tcp::socket socket, Request request, std::shared_ptr<WebSocketHandler> handler,
                          std::uint64_t id, std::size_t queue_limit_bytes);

    void send(std::string text) override;
    void close() override;
    [[nodiscard]] bool is_open() const override { return usable_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t id() const override { return id_; }
    [[nodiscard]] const Request& request() const override { return request_; }
    void abort() override;
    awaitable<void> run(beast::http::request<beast::http::string_body> upgrade) override;

private:
    template <typename F> void notify(F&& callback);
    void start_writer();
    void begin_close();
    // One frame in flight at a time; a close waits until the queue has drained.
    static awaitable<void> write_queue(std::shared_ptr<BeastWebSocketSession> self);

    websocket::stream<beast::tcp_stream> ws_;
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

BeastWebSocketSession::BeastWebSocketSession(tcp::socket socket, Request request,
                                             std::shared_ptr<WebSocketHandler> handler, std::uint64_t id,
                                             std::size_t queue_limit_bytes)
    : ws_(std::move(socket)), request_(std::move(request)), handler_(std::move(handler)), id_(id),
      queue_limit_bytes_(queue_limit_bytes) {}

void BeastWebSocketSession::send(std::string text) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
        if (self->closing_ || !self->open_) {
            return;
        }
        self->queued_bytes_ += text.size();
        if (self->queued_bytes_ > self->queue_limit_bytes_) {
            server_error_log().warning(fmt::format(
                "WebSocket client {} is not reading; dropping its connection", self->request_.client));
            self->usable_ = false;
            self->closing_ = true;
            self->abort(); // the read loop then ends and the handler hears of the close
            return;
        }
        self->queue_.push_back(std::move(text));
        self->start_writer();
    });
}

void BeastWebSocketSession::close() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->begin_close(); });
}

void BeastWebSocketSession::abort() {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
}

awaitable<void> BeastWebSocketSession::run(beast::http::request<beast::http::string_body> upgrade) {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    co_await ws_.async_accept(upgrade, asio::redirect_error(use_awaitable, ec));
    if (ec) {
        co_return;
    }
    server_access_log().info(
        fmt::format("{} - \"WebSocket {}\" [accepted]", request_.client, request_.target));
    open_ = true;
    usable_ = true;
    const auto self = shared_from_this();
    notify([&] { handler_->on_open(self); });
    if (close_requested_) {
        begin_close();
    }
    beast::flat_buffer buffer;
    while (true) {
        co_await ws_.async_read(buffer, asio::redirect_error(use_awaitable, ec));
        if (ec) {
            break;
        }
        const std::string text = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        notify([&] { handler_->on_message(self, text); });
    }
    open_ = false;
    usable_ = false;
    closing_ = true;
    queue_.clear();
    queued_bytes_ = 0;
    notify([&] { handler_->on_close(self); });
}

template <typename F> void BeastWebSocketSession::notify(F&& callback) {
    try {
        callback();
    } catch (...) {
        server_error_log().exception("Exception in WebSocket handler for " + request_.target);
    }
}

void BeastWebSocketSession::start_writer() {
    if (writing_) {
        return;
    }
    writing_ = true;
    asio::co_spawn(ws_.get_executor(), write_queue(shared_from_this()), asio::detached);
}

void BeastWebSocketSession::begin_close() {
    if (!open_) {
        close_requested_ = true; // honoured once the handshake has finished
        return;
    }
    if (closing_) {
        return;
    }
    closing_ = true;
    usable_ = false;
    close_after_writes_ = true;
    start_writer();
}

awaitable<void> BeastWebSocketSession::write_queue(std::shared_ptr<BeastWebSocketSession> self) {
    beast::error_code ec;
    while (!self->queue_.empty() && self->open_) {
        self->ws_.text(true);
        co_await self->ws_.async_write(asio::buffer(self->queue_.front()),
                                       asio::redirect_error(use_awaitable, ec));
        if (ec) {
            self->queue_.clear();
            self->queued_bytes_ = 0;
            break;
        }
        self->queued_bytes_ -= self->queue_.front().size();
        self->queue_.pop_front();
    }
    if (self->close_after_writes_ && self->open_) {
        self->close_after_writes_ = false;
        co_await self->ws_.async_close(websocket::close_code::going_away,
                                       asio::redirect_error(use_awaitable, ec));
    }
    self->writing_ = false;
}

} // namespace

std::shared_ptr<WebSocketSession> make_websocket_session(tcp::socket socket, Request request,
                                                         std::shared_ptr<WebSocketHandler> handler,
                                                         std::uint64_t id, std::size_t queue_limit_bytes) {
    return std::make_shared<BeastWebSocketSession>(std::move(socket), std::move(request), std::move(handler),
                                                   id, queue_limit_bytes);
}

} // namespace gemsight::server
