// A scope that runs its exit action once when left or destroyed; what the stream services hand out for
// the time the server runs.
#pragma once

#include <functional>
#include <utility>

namespace gemsight::services {

class StreamScope {
public:
    StreamScope() = default;
    explicit StreamScope(std::function<void()> on_exit) : on_exit_(std::move(on_exit)) {}
    StreamScope(StreamScope&& other) noexcept : on_exit_(std::exchange(other.on_exit_, nullptr)) {}
    StreamScope& operator=(StreamScope&& other) noexcept {
        if (this != &other) {
            leave();
            on_exit_ = std::exchange(other.on_exit_, nullptr);
        }
        return *this;
    }
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;
    ~StreamScope() { leave(); }

    void leave() {
        if (auto action = std::exchange(on_exit_, nullptr)) {
            action();
        }
    }

private:
    std::function<void()> on_exit_;
};

} // namespace gemsight::services
