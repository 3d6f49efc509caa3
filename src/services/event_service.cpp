// The UI event stream over the shared line broadcaster.
#include "services/event_service.hpp"

namespace gemsight::services {

namespace {

BroadcastTexts event_texts() {
    return {
        .send_error = "Error broadcasting event: {}",
        .replay_error = "Error replaying event history: {}",
        .loop_error = "Unexpected error in event broadcast loop: {}",
        .close_error = "Error while closing WebSocket connection: {}",
        .connection_added = "Event WebSocket connection added. Total: {}",
        .connection_removed = "Event WebSocket connection removed. Total: {}",
        .started = "Event broadcast service started.",
        .stopped = "Event broadcast service stopped.",
    };
}

} // namespace

EventService::EventService(BroadcastSettings settings) : broadcaster_(settings, event_texts()) {}

void EventService::publish(std::string line) {
    if (!broadcaster_.running()) {
        return;
    }
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    broadcaster_.push(std::move(line));
}

bool EventService::add_connection(const LineBroadcaster::Connection& websocket) {
    return broadcaster_.add_connection(websocket);
}

void EventService::remove_connection(const LineBroadcaster::Connection& websocket) {
    broadcaster_.remove_connection(websocket);
}

void EventService::start() {
    broadcaster_.start();
}

void EventService::stop() {
    broadcaster_.stop();
}

StreamScope EventService::scope() {
    start();
    return StreamScope([this] { stop(); });
}

} // namespace gemsight::services
