// The broadcast registry: the list is copied under the lock and frames are queued outside it.
#include "server/websocket.hpp"

#include <algorithm>

namespace gemsight::server {

void WebSocketRegistry::on_open(const std::shared_ptr<WebSocketConnection>& connection) {
    std::lock_guard lock(mutex_);
    connections_.push_back(connection);
}

void WebSocketRegistry::on_close(const std::shared_ptr<WebSocketConnection>& connection) {
    std::lock_guard lock(mutex_);
    std::erase(connections_, connection);
}

std::vector<std::shared_ptr<WebSocketConnection>> WebSocketRegistry::snapshot() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void WebSocketRegistry::broadcast(const std::string& text) {
    for (const auto& connection : snapshot()) {
        connection->send(text);
    }
}

void WebSocketRegistry::close_all() {
    for (const auto& connection : snapshot()) {
        connection->close();
    }
}

std::size_t WebSocketRegistry::size() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

} // namespace gemsight::server
