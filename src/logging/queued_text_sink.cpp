// The bounded queue between the threads that log and the writer thread of a queued sink.
#include "logging/queued_text_sink.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace gemsight::logging {

struct QueuedTextSink::State {
    Output output;
    std::size_t capacity = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::size_t dropped = 0; // records dropped since the last count was queued
    bool writing = false;    // the writer holds a text it has taken off the queue
    bool stopping = false;

    // The writer thread: takes one text at a time, and writes it with the lock released.
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || !queue.empty() || dropped > 0; });
            if (queue.empty() && dropped > 0) {
                queue.push_back(dropped_line(dropped)); // the drops at the end: say so once idle
                dropped = 0;
            }
            if (queue.empty()) {
                return; // stopping, with everything written
            }
            std::string text = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            try {
                output(text);
            } catch (...) { // NOLINT(bugprone-empty-catch): a failing output loses only this text
            }
            lock.lock();
            writing = false;
            changed.notify_all();
        }
    }
};

QueuedTextSink::QueuedTextSink(Output output, std::string format, bool colors, std::size_t capacity)
    : FormattingSink(std::move(format), colors), state_(std::make_shared<State>()) {
    state_->output = std::move(output);
    state_->capacity = capacity == 0 ? 1 : capacity;
    // Detached: it holds the state itself, so a writer blocked for good cannot hold up the exit.
    std::thread([state = state_] { state->run(); }).detach();
}

QueuedTextSink::~QueuedTextSink() {
    drain(DRAIN_BOUND);
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
}

std::string QueuedTextSink::dropped_line(std::size_t count) {
    return fmt::format("… {} log lines dropped: the console was not taking output\n", count);
}

void QueuedTextSink::write_text(const std::string& text) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->queue.size() >= state_->capacity) {
            ++state_->dropped;
            return;
        }
        if (state_->dropped > 0) {
            state_->queue.push_back(dropped_line(state_->dropped));
            state_->dropped = 0;
        }
        state_->queue.push_back(text);
    }
    state_->changed.notify_all();
}

bool QueuedTextSink::drain(std::chrono::milliseconds bound) {
    std::unique_lock lock(state_->mutex);
    state_->changed.notify_all();
    return state_->changed.wait_for(
        lock, bound, [&] { return state_->queue.empty() && state_->dropped == 0 && !state_->writing; });
}

} // namespace gemsight::logging
