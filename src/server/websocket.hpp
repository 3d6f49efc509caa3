// WebSocket connections as handlers see them, and a registry that broadcasts to every open one.
#pragma once

#include "server/http_types.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::server {

// One open WebSocket. send(), close() and is_open() may be called from any thread: frames are queued and
// written one at a time on the server's I/O thread, so send() never waits for the peer.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;
    virtual void send(std::string text) = 0;
    virtual void close() = 0;
    // False once the connection has closed or is closing; frames sent then are dropped.
    [[nodiscard]] virtual bool is_open() const = 0;
    [[nodiscard]] virtual std::uint64_t id() const = 0;
    // The upgrade request (path, params, query, headers).
    [[nodiscard]] virtual const Request& request() const = 0;
};

// Callbacks run on the server's I/O thread and must not block.
class WebSocketHandler {
public:
    virtual ~WebSocketHandler() = default;
    virtual void on_open(const std::shared_ptr<WebSocketConnection>& connection) { (void)connection; }
    virtual void on_message(const std::shared_ptr<WebSocketConnection>& connection, std::string_view text) {
        (void)connection;
        (void)text;
    }
    virtual void on_close(const std::shared_ptr<WebSocketConnection>& connection) { (void)connection; }
};

// Keeps the open connections of one route. Sends happen outside the lock on a copy of the list, so a
// slow or closing client never holds up registration.
class WebSocketRegistry : public WebSocketHandler {
public:
    void on_open(const std::shared_ptr<WebSocketConnection>& connection) override;
    void on_close(const std::shared_ptr<WebSocketConnection>& connection) override;

    void broadcast(const std::string& text);
    void close_all();
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] std::vector<std::shared_ptr<WebSocketConnection>> snapshot() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<WebSocketConnection>> connections_;
};

} // namespace gemsight::server
