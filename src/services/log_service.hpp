// The live log for the UI: a logger sink that queues every formatted record (console format, colours on)
// while the server runs, and a broadcaster that sends them in batches to every client of the log
// stream, replaying the most recent records to a client that connects later.
//
//   auto scope = log_service->scope(config);   // sink added, broadcaster started
//   ...                                        // clients come and go through add/remove_connection
//   scope.leave();                             // sink removed first, then the broadcaster stopped
#pragma once

#include "config/server_config.hpp"
#include "logging/log_level.hpp"
#include "services/line_broadcaster.hpp"
#include "services/stream_scope.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace gemsight::services {

class LogService {
public:
    explicit LogService(std::size_t batch_size = 32, double batch_timeout = 0.05,
                        std::size_t history_size = 1000);

    // Appends one record text (formatted record, line break, exception trace if any) to the queue.
    void log_sink(std::string message);
    bool add_connection(const LineBroadcaster::Connection& websocket);
    void remove_connection(const LineBroadcaster::Connection& websocket);
    void start();
    void stop();

    // Adds the sink at the configuration's `log_level` and starts the broadcaster; leaving the scope
    // removes the sink and then stops the broadcaster, even when the server ends by an error.
    [[nodiscard]] StreamScope scope(const config::ServerConfig& config);
    [[nodiscard]] StreamScope scope(logging::LogLevel threshold);

    [[nodiscard]] LineBroadcaster& broadcaster() { return broadcaster_; }

private:
    LineBroadcaster broadcaster_;
};

} // namespace gemsight::services
