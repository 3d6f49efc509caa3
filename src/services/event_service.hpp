// The event stream for the UI: one compact JSON object per line, published by the engines' event
// producer from any thread and sent in batches (newline-delimited JSON) to every client of the event
// stream, with the most recent events replayed to a client that connects later.
#pragma once

#include "services/line_broadcaster.hpp"
#include "services/stream_scope.hpp"

#include <string>

namespace gemsight::services {

class EventService {
public:
    explicit EventService(BroadcastSettings settings = {});

    // Queues one event line and returns at once; a missing final line break is added. Events published
    // while the stream is not open (before the server starts or after it stops) are dropped.
    void publish(std::string line);

    bool add_connection(const LineBroadcaster::Connection& websocket);
    void remove_connection(const LineBroadcaster::Connection& websocket);
    void start();
    void stop();
    // Starts the broadcaster for as long as the scope lives.
    [[nodiscard]] StreamScope scope();

    [[nodiscard]] LineBroadcaster& broadcaster() { return broadcaster_; }

private:
    LineBroadcaster broadcaster_;
};

} // namespace gemsight::services
