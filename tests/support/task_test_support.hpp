// Helpers for tests that drive the task service: a log line to wait for, and a gate that holds the
// simulated game's input on a chosen click so a running scan can be looked at mid-way.
#pragma once

#include "logging/log_core.hpp"
#include "logging/markup.hpp"
#include "platform/fake/fake_desktop.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gemsight::test_support {

// Keeps every message (markup rendered as plain text) and lets a test wait for one.
class LogWatch {
public:
    explicit LogWatch(logging::LogLevel threshold = logging::LogLevel::TRACE)
        : sink_(std::make_shared<Sink>()), id_(logging::log_core().add_sink(sink_, threshold)) {}
    ~LogWatch() { logging::log_core().remove_sink(id_); }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const { return sink_->lines(); }
    [[nodiscard]] int count(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines()) {
            n += line == text ? 1 : 0;
        }
        return n;
    }
    // True once `text` has been logged `times` times; false after the timeout.
    bool wait_for(const std::string& text, int times = 1,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        return sink_->wait_for(text, times, timeout);
    }

private:
    class Sink final : public logging::Sink {
    public:
        void write(const logging::LogRecord& record) override {
            {
                const std::lock_guard lock(mutex_);
                lines_.push_back(record.message_is_markup ? logging::render_markup(record.message, false)
                                                          : record.message);
            }
            changed_.notify_all();
        }
        std::vector<std::string> lines() const {
            const std::lock_guard lock(mutex_);
            return lines_;
        }
        bool wait_for(const std::string& text, int times, std::chrono::milliseconds timeout) {
            std::unique_lock lock(mutex_);
            return changed_.wait_for(lock, timeout, [&] {
                int n = 0;
                for (const auto& line : lines_) {
                    n += line == text ? 1 : 0;
                }
                return n >= times;
            });
        }

    private:
        mutable std::mutex mutex_;
        std::condition_variable changed_;
        std::vector<std::string> lines_;
    };

    std::shared_ptr<Sink> sink_;
    logging::SinkId id_;
};

// Holds the thread that delivers the `hold_at`-th click (counted from 1) inside the desktop until
// released; the game has already taken the click. Release before destroying.
class ClickGate {
public:
    ClickGate(platform::fake::FakeDesktop& desktop, int hold_at) : desktop_(desktop), hold_at_(hold_at) {
        hook_id_ = desktop_.add_input_hook([this](const platform::fake::MouseEvent& event) {
            if (event.kind != platform::fake::MouseEventKind::click) {
                return;
            }
            std::unique_lock lock(mutex_);
            if (++clicks_ != hold_at_) {
                return;
            }
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        });
    }
    ~ClickGate() {
        release();
        desktop_.remove_input_hook(hook_id_);
    }
    ClickGate(const ClickGate&) = delete;
    ClickGate& operator=(const ClickGate&) = delete;

    // True once the held click has arrived.
    bool wait_held(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return held_; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    platform::fake::FakeDesktop& desktop_;
    const int hold_at_;
    int hook_id_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int clicks_ = 0;
    bool held_ = false;
    bool released_ = false;
};

} // namespace gemsight::test_support
