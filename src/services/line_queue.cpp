// The line queue and the batch collector.
#include "services/line_queue.hpp"

namespace gemsight::services {

void LineQueue::push(std::string line) {
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        ++pushed_;
    }
    ready_.notify_one();
}

std::optional<std::string> LineQueue::pop(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto available = [this] { return cancelled_ || !lines_.empty(); };
    if (deadline) {
        if (!ready_.wait_until(lock, *deadline, available)) {
            return std::nullopt;
        }
    } else {
        ready_.wait(lock, available);
    }
    if (cancelled_) {
        return std::nullopt;
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void LineQueue::cancel() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    ready_.notify_all();
}

void LineQueue::reset() {
    const std::lock_guard lock(mutex_);
    cancelled_ = false;
}

std::size_t LineQueue::clear() {
    const std::lock_guard lock(mutex_);
    const std::size_t dropped = lines_.size();
    lines_.clear();
    return dropped;
}

std::size_t LineQueue::size() const {
    const std::lock_guard lock(mutex_);
    return lines_.size();
}

std::uint64_t LineQueue::pushed() const {
    const std::lock_guard lock(mutex_);
    return pushed_;
}

std::vector<std::string> collect_batch(LineQueue& queue, std::size_t max_batch_size,
                                       std::chrono::duration<double> max_timeout) {
    std::vector<std::string> batch;
    auto first = queue.pop();
    if (!first) {
        return batch;
    }
    batch.push_back(std::move(*first));
    if (max_batch_size <= 1) {
        return batch;
    }
    const auto deadline =
        LineQueue::Clock::now() + std::chrono::duration_cast<LineQueue::Clock::duration>(max_timeout);
    while (batch.size() < max_batch_size) {
        if (LineQueue::Clock::now() >= deadline) {
            break;
        }
        auto next = queue.pop(deadline);
        if (!next) {
            break;
        }
        batch.push_back(std::move(*next));
    }
    return batch;
}

} // namespace gemsight::services
