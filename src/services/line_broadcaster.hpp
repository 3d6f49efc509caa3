// Sends queued text lines to every connected WebSocket client: lines are taken in small batches, each
// batch goes out as one text frame, and the most recent lines are kept so that a client that connects
// later first receives them in one frame. The log stream and the event stream are two of these.
#pragma once

#include "server/websocket.hpp"
#include "services/line_queue.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::services {

struct BroadcastSettings {
    std::size_t batch_size = 32;   // most lines in one frame
    double batch_timeout_s = 0.05; // longest a batch keeps collecting after its first line
    std::size_t history_size = 1000;
};

// The log lines a broadcaster writes about itself; each "{}" takes the error text or the count.
struct BroadcastTexts {
    std::string send_error = "Error broadcasting log message: {}";
    std::string replay_error = "Error replaying log history: {}";
    std::string loop_error = "Unexpected error in broadcast_loop: {}";
    std::string close_error = "Error while closing WebSocket connection: {}";
    std::string connection_added = "Log WebSocket connection added. Total: {}";
    std::string connection_removed = "Log WebSocket connection removed. Total: {}";
    std::string started = "Log broadcast service started.";
    std::string stopped = "Log broadcast service stopped.";
};

// Thread-safe. push() only appends to the queue, so the caller never waits for a client. The batches are
// taken and sent by a broadcaster thread of its own; sending only queues the frame on each connection
// (the server writes it on its I/O thread, one frame in flight per connection), so a slow or vanished
// client holds up neither the other clients nor the broadcaster. The history and the connection set
// share one lock, under which frames are handed to the connections, so every client receives each line
// exactly once: either in its replay or live, in order.
class LineBroadcaster {
public:
    using Connection = std::shared_ptr<server::WebSocketConnection>;

    explicit LineBroadcaster(BroadcastSettings settings = {}, BroadcastTexts texts = {});
    ~LineBroadcaster(); // stops the broadcaster thread
    LineBroadcaster(const LineBroadcaster&) = delete;
    LineBroadcaster& operator=(const LineBroadcaster&) = delete;

    void push(std::string line);

    // Replays the history in one frame (when there is any), then registers the connection. False when
    // the replay could not be handed over; the connection is then not registered.
    bool add_connection(const Connection& connection);
    // Unregisters; a connection that is not registered is no error.
    void remove_connection(const Connection& connection);

    // Starts the broadcaster thread unless it runs.
    void start();
    // Stops the thread, drops the lines it had not taken yet, closes every connection and forgets them.
    void stop();
    [[nodiscard]] bool running() const;

    // Waits until every line pushed so far has been taken from the queue and sent (or dropped by stop);
    // false when that did not happen within `timeout`.
    bool wait_until_idle(std::chrono::milliseconds timeout);

    [[nodiscard]] std::size_t connection_count() const;
    [[nodiscard]] std::vector<std::string> history() const;
    [[nodiscard]] const BroadcastSettings& settings() const { return settings_; }

private:
    void broadcast_loop();
    // Ends the thread and drops the lines it had not taken; no log lines, so the destructor can use it.
    void halt_thread();
    void broadcast(std::vector<std::string> batch);
    void mark_processed(std::uint64_t count);

    const BroadcastSettings settings_;
    const BroadcastTexts texts_;
    LineQueue queue_;

    mutable std::mutex state_mutex_; // history_ and connections_
    std::deque<std::string> history_;
    std::vector<Connection> connections_;

    std::mutex lifecycle_mutex_; // start/stop
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};

    std::mutex progress_mutex_;
    std::condition_variable progress_;
    std::uint64_t processed_ = 0;   // lines taken and sent, or dropped
    std::condition_variable pause_; // the pause after an unexpected error; cut short by stop
};

} // namespace gemsight::services
