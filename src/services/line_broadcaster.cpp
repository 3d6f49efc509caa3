// The broadcaster: batches from the queue, frames to every connection, history replay on connect.
#include "services/line_broadcaster.hpp"

#include "logging/logger.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace gemsight::services {

namespace {

template <typename Lines> std::string join(const Lines& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        size += line.size();
    }
    std::string frame;
    frame.reserve(size);
    for (const auto& line : lines) {
        frame += line;
    }
    return frame;
}

std::string error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

LineBroadcaster::LineBroadcaster(BroadcastSettings settings, BroadcastTexts texts)
    : settings_(settings), texts_(std::move(texts)) {}

LineBroadcaster::~LineBroadcaster() {
    const std::lock_guard lock(lifecycle_mutex_);
    halt_thread();
}

void LineBroadcaster::push(std::string line) {
    queue_.push(std::move(line));
}

bool LineBroadcaster::add_connection(const Connection& connection) {
    std::size_t count = 0;
    {
        const std::lock_guard lock(state_mutex_);
        if (!history_.empty()) {
            try {
                connection->send(join(history_));
            } catch (...) {
                const std::string error = error_text(std::current_exception());
                logging::logger()
                    .opt({.exception = std::current_exception()})
                    .error(texts_.replay_error, error);
                return false;
            }
        }
        if (std::find(connections_.begin(), connections_.end(), connection) == connections_.end()) {
            connections_.push_back(connection);
        }
        count = connections_.size();
    }
    logging::logger().debug(texts_.connection_added, count);
    return true;
}

void LineBroadcaster::remove_connection(const Connection& connection) {
    std::size_t count = 0;
    {
        const std::lock_guard lock(state_mutex_);
        const auto it = std::find(connections_.begin(), connections_.end(), connection);
        if (it == connections_.end()) {
            return;
        }
        connections_.erase(it);
        count = connections_.size();
    }
    logging::logger().debug(texts_.connection_removed, count);
}

void LineBroadcaster::start() {
    const std::lock_guard lock(lifecycle_mutex_);
    if (running_) {
        return;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    queue_.reset();
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { broadcast_loop(); });
    logging::logger().debug(texts_.started);
}

void LineBroadcaster::stop() {
    const std::lock_guard lock(lifecycle_mutex_);
    halt_thread();
    std::vector<Connection> connections;
    {
        const std::lock_guard state_lock(state_mutex_);
        connections.swap(connections_);
    }
    for (const auto& connection : connections) {
        try {
            connection->close();
        } catch (...) {
            logging::logger().warning(texts_.close_error, error_text(std::current_exception()));
        }
    }
    logging::logger().debug(texts_.stopped);
}

void LineBroadcaster::halt_thread() {
    if (thread_.joinable()) {
        {
            const std::lock_guard progress_lock(progress_mutex_);
            stopping_ = true;
        }
        pause_.notify_all();
        queue_.cancel();
        thread_.join();
    }
    running_ = false;
    mark_processed(queue_.clear()); // not sent: the broadcaster that would have sent them is gone
}

bool LineBroadcaster::running() const {
    return running_;
}

bool LineBroadcaster::wait_until_idle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(progress_mutex_);
    return progress_.wait_for(lock, timeout, [this] { return processed_ >= queue_.pushed(); });
}

std::size_t LineBroadcaster::connection_count() const {
    const std::lock_guard lock(state_mutex_);
    return connections_.size();
}

std::vector<std::string> LineBroadcaster::history() const {
    const std::lock_guard lock(state_mutex_);
    return {history_.begin(), history_.end()};
}

void LineBroadcaster::mark_processed(std::uint64_t count) {
    {
        const std::lock_guard lock(progress_mutex_);
        processed_ += count;
    }
    progress_.notify_all();
}

void LineBroadcaster::broadcast_loop() {
    const std::chrono::duration<double> timeout(settings_.batch_timeout_s);
    while (!stopping_) {
        std::vector<std::string> batch = collect_batch(queue_, settings_.batch_size, timeout);
        if (batch.empty()) {
            break; // cancelled
        }
        const std::size_t count = batch.size();
        try {
            broadcast(std::move(batch));
        } catch (...) {
            logging::logger()
                .opt({.exception = std::current_exception()})
                .error(texts_.loop_error, error_text(std::current_exception()));
            std::unique_lock lock(progress_mutex_);
            pause_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_.load(); });
        }
        mark_processed(count);
    }
}

void LineBroadcaster::broadcast(std::vector<std::string> batch) {
    struct Failure {
        Connection connection;
        std::exception_ptr error;
    };
    std::vector<Connection> gone;
    std::vector<Failure> failed;
    std::vector<std::size_t> counts_after_removal;
    {
        const std::lock_guard lock(state_mutex_);
        if (connections_.empty()) {
            for (auto& line : batch) {
                history_.push_back(std::move(line));
            }
        } else {
            const std::string frame = join(batch);
            for (auto& line : batch) {
                history_.push_back(std::move(line));
            }
            for (const auto& connection : connections_) {
                if (!connection->is_open()) {
                    gone.push_back(connection); // closed by its client: dropped without a word
                    continue;
                }
                try {
                    connection->send(frame);
                } catch (...) {
                    failed.push_back({connection, std::current_exception()});
                }
            }
            for (const auto& failure : failed) {
                gone.push_back(failure.connection);
            }
            for (const auto& connection : gone) {
                const auto it = std::find(connections_.begin(), connections_.end(), connection);
                if (it != connections_.end()) {
                    connections_.erase(it);
                    counts_after_removal.push_back(connections_.size());
                }
            }
        }
        while (history_.size() > settings_.history_size) {
            history_.pop_front();
        }
    }
    // Logged outside the lock; these records reach the clients in a later frame.
    for (const auto& failure : failed) {
        logging::logger()
            .opt({.exception = failure.error})
            .error(texts_.send_error, error_text(failure.error));
    }
    for (const std::size_t count : counts_after_removal) {
        logging::logger().debug(texts_.connection_removed, count);
    }
}

} // namespace gemsight::services
