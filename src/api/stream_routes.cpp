// The /ws/logs and /ws/events endpoints: register the client with its broadcaster, log the connection,
// and unregister it when it goes.
#include "api/stream_routes.hpp"

#include "logging/logger.hpp"
#include "server/websocket.hpp"

#include <string>
#include <utility>

namespace gemsight::api {

namespace {

using Connection = std::shared_ptr<server::WebSocketConnection>;

struct StreamEndpointSpec {
    std::function<bool(const Connection&)> add_connection;
    std::function<void(const Connection&)> remove_connection;
    std::string connected_text;
    std::string disconnected_text;
    std::string error_text; // "{}" takes the error
    logging::LogLevel connection_level = logging::LogLevel::INFO;
};

// Runs on the server's I/O thread; the broadcaster only queues frames, so nothing here waits.
class StreamEndpoint final : public server::WebSocketHandler {
public:
    explicit StreamEndpoint(StreamEndpointSpec definition) : definition_(std::move(definition)) {}

    void on_open(const Connection& connection) override {
        const auto& log = logging::logger();
        try {
            // A client whose replay fails is not registered; it stays connected until it goes away.
            (void)definition_.add_connection(connection);
            log.log(definition_.connection_level, definition_.connected_text);
        } catch (const std::exception& e) {
            log.exception(definition_.error_text, e.what());
            definition_.remove_connection(connection);
        }
    }

    void on_close(const Connection& connection) override {
        logging::logger().log(definition_.connection_level, definition_.disconnected_text);
        definition_.remove_connection(connection);
    }

private:
    StreamEndpointSpec definition_;
};

} // namespace

server::Router make_stream_routes(StreamRouteDeps deps) {
    server::Router routes;
    auto log_service = deps.log_service;
    routes.websocket(
        "/logs",
        std::make_shared<StreamEndpoint>(StreamEndpointSpec{
            .add_connection = [log_service](const Connection& c) { return log_service()->add_connection(c); },
            .remove_connection = [log_service](const Connection& c) { log_service()->remove_connection(c); },
            .connected_text = "WebSocket 日志连接已建立。",
            .disconnected_text = "WebSocket 日志连接已断开。",
            .error_text = "WebSocket 日志连接出错：{}",
            .connection_level = logging::LogLevel::INFO,
        }));
    if (auto event_service = deps.event_service) {
        // A UI may reconnect often; its connection lines stay out of the INFO log.
        routes.websocket(
            "/events",
            std::make_shared<StreamEndpoint>(StreamEndpointSpec{
                .add_connection =
                    [event_service](const Connection& c) { return event_service()->add_connection(c); },
                .remove_connection =
                    [event_service](const Connection& c) { event_service()->remove_connection(c); },
                .connected_text = "WebSocket 事件连接已建立。",
                .disconnected_text = "WebSocket 事件连接已断开。",
                .error_text = "WebSocket 事件连接出错：{}",
                .connection_level = logging::LogLevel::DEBUG,
            }));
    }
    return routes;
}

} // namespace gemsight::api
