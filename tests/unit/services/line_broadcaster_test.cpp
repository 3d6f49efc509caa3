#include "services/line_broadcaster.hpp"

#include "logging/log_core.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::services {
namespace {

using namespace std::chrono_literals;

// A connection that records its frames; it can be closed by its client or made to fail.
class FakeConnection final : public server::WebSocketConnection {
public:
    void send(std::string text) override {
        if (fail_sends) {
            throw std::runtime_error("send refused");
        }
        const std::lock_guard lock(mutex_);
        frames_.push_back(std::move(text));
    }
    void close() override {
        closed = true;
        if (fail_close) {
            throw std::runtime_error("close refused");
        }
    }
    [[nodiscard]] bool is_open() const override { return open; }
    [[nodiscard]] std::uint64_t id() const override { return 1; }
    [[nodiscard]] const server::Request& request() const override { return request_; }

    std::vector<std::string> frames() const {
        const std::lock_guard lock(mutex_);
        return frames_;
    }

    std::atomic<bool> open{true};
    std::atomic<bool> fail_sends{false};
    std::atomic<bool> fail_close{false};
    std::atomic<bool> closed{false};

private:
    mutable std::mutex mutex_;
    std::vector<std::string> frames_;
    server::Request request_;
};

class LogCapture {
public:
    LogCapture() : id_(logging::log_core().add_sink(sink_, logging::LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    [[nodiscard]] bool has(logging::LogLevel level, const std::string& message) const {
        for (const auto& record : sink_->records()) {
            if (record.level == level && record.message == message) {
                return true;
            }
        }
        return false;
    }

private:
    std::shared_ptr<logging::testing_support::CapturingSink> sink_ =
        std::make_shared<logging::testing_support::CapturingSink>();
    logging::SinkId id_;
};

class Broadcaster : public ::testing::Test {
protected:
    void SetUp() override { logging::remove_default_sink(); }
    void TearDown() override { broadcaster_.stop(); }

    void push_and_settle(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            broadcaster_.push(line);
        }
        ASSERT_TRUE(broadcaster_.wait_until_idle(10s));
    }

    LogCapture log_;
    LineBroadcaster broadcaster_{
        BroadcastSettings{.batch_size = 4, .batch_timeout_s = 0.01, .history_size = 3}};
};

TEST_F(Broadcaster, HistoryKeepsTheNewestLinesAndReplaysThemInOneFrame) {
    broadcaster_.start();
    push_and_settle({"a\n", "b\n", "c\n", "d\n", "e\n"});
    EXPECT_EQ(broadcaster_.history(), (std::vector<std::string>{"c\n", "d\n", "e\n"}));

    auto connection = std::make_shared<FakeConnection>();
    ASSERT_TRUE(broadcaster_.add_connection(connection));
    EXPECT_EQ(connection->frames(), (std::vector<std::string>{"c\nd\ne\n"}));
    EXPECT_TRUE(log_.has(logging::LogLevel::DEBUG, "Log WebSocket connection added. Total: 1"));

    push_and_settle({"f\n"});
    EXPECT_EQ(connection->frames().back(), "f\n");
}

TEST_F(Broadcaster, EmptyHistorySendsNoReplay) {
    auto connection = std::make_shared<FakeConnection>();
    ASSERT_TRUE(broadcaster_.add_connection(connection));
    EXPECT_TRUE(connection->frames().empty());
    EXPECT_EQ(broadcaster_.connection_count(), 1u);
}

TEST_F(Broadcaster, FailedReplayLeavesTheConnectionUnregistered) {
    broadcaster_.start();
    push_and_settle({"a\n"});
    auto connection = std::make_shared<FakeConnection>();
    connection->fail_sends = true;
    EXPECT_FALSE(broadcaster_.add_connection(connection));
    EXPECT_EQ(broadcaster_.connection_count(), 0u);
    EXPECT_TRUE(log_.has(logging::LogLevel::ERROR, "Error replaying log history: send refused"));
}

TEST_F(Broadcaster, FailingAndClosedConnectionsAreDroppedWhileTheOthersReceive) {
    auto healthy = std::make_shared<FakeConnection>();
    auto failing = std::make_shared<FakeConnection>();
    auto closed = std::make_shared<FakeConnection>();
    for (const auto& c : {healthy, failing, closed}) {
        ASSERT_TRUE(broadcaster_.add_connection(c));
    }
    failing->fail_sends = true;
    closed->open = false;
    broadcaster_.start();
    push_and_settle({"x\n"});
    EXPECT_EQ(healthy->frames(), (std::vector<std::string>{"x\n"}));
    EXPECT_TRUE(closed->frames().empty());
    EXPECT_EQ(broadcaster_.connection_count(), 1u);
    EXPECT_TRUE(log_.has(logging::LogLevel::ERROR, "Error broadcasting log message: send refused"));
    // Removing a connection that is already gone is no error.
    broadcaster_.remove_connection(failing);
    EXPECT_EQ(broadcaster_.connection_count(), 1u);
}

TEST_F(Broadcaster, StopClosesEveryConnectionEvenWhenOneFailsToClose) {
    auto first = std::make_shared<FakeConnection>();
    auto second = std::make_shared<FakeConnection>();
    first->fail_close = true;
    ASSERT_TRUE(broadcaster_.add_connection(first));
    ASSERT_TRUE(broadcaster_.add_connection(second));
    broadcaster_.start();
    broadcaster_.stop();
    EXPECT_TRUE(first->closed);
    EXPECT_TRUE(second->closed);
    EXPECT_EQ(broadcaster_.connection_count(), 0u);
    EXPECT_TRUE(
        log_.has(logging::LogLevel::WARNING, "Error while closing WebSocket connection: close refused"));
    EXPECT_TRUE(log_.has(logging::LogLevel::DEBUG, "Log broadcast service stopped."));
    EXPECT_FALSE(broadcaster_.running());
}

TEST_F(Broadcaster, LinesPushedWhileStoppedWaitForTheNextStart) {
    auto connection = std::make_shared<FakeConnection>();
    ASSERT_TRUE(broadcaster_.add_connection(connection));
    broadcaster_.push("early\n");
    broadcaster_.start();
    ASSERT_TRUE(broadcaster_.wait_until_idle(10s));
    EXPECT_EQ(connection->frames(), (std::vector<std::string>{"early\n"}));
}

TEST(CollectBatch, TakesUpToTheBatchSizeAndClosesByTime) {
    LineQueue queue;
    for (int i = 0; i < 10; ++i) {
        queue.push(std::to_string(i));
    }
    EXPECT_EQ(collect_batch(queue, 4, 10s).size(), 4u);
    EXPECT_EQ(collect_batch(queue, 1, 10s).size(), 1u);
    EXPECT_EQ(collect_batch(queue, 0, 10s).size(), 1u);
    // Four left and a batch of 32: it waits out its window and returns what came.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(collect_batch(queue, 32, 20ms), (std::vector<std::string>{"6", "7", "8", "9"}));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
}

TEST(CollectBatch, WaitsForTheFirstLineAndEndsEmptyWhenCancelled) {
    LineQueue queue;
    std::thread producer([&] { queue.push("late"); });
    EXPECT_EQ(collect_batch(queue, 1, 10s), (std::vector<std::string>{"late"}));
    producer.join();
    std::thread canceller([&] { queue.cancel(); });
    EXPECT_TRUE(collect_batch(queue, 32, 10s).empty());
    canceller.join();
}

} // namespace
} // namespace gemsight::services
