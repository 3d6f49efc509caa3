// The console written from a queue of its own: a blocked output never blocks a thread that logs, and
// what does not fit is counted, not lost silently.
#include "logging/queued_text_sink.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace gemsight::logging {
namespace {

using namespace std::chrono_literals;

// An output that blocks while the player holds a selection in the console, and keeps what it wrote.
class BlockableOutput {
public:
    QueuedTextSink::Output output() {
        return [this](std::string_view text) {
            std::unique_lock lock(mutex_);
            ++entered_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !blocked_; });
            written_.emplace_back(text);
        };
    }
    void block() {
        const std::lock_guard lock(mutex_);
        blocked_ = true;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            blocked_ = false;
        }
        changed_.notify_all();
    }
    // Waits until the writer is inside the output `count` times in all.
    void wait_entered(int count) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return entered_ >= count; }));
    }
    std::vector<std::string> written() {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blocked_ = false;
    int entered_ = 0;
    std::vector<std::string> written_;
};

LogRecord record(const std::string& message) {
    LogRecord out;
    out.level = LogLevel::INFO;
    out.message = message;
    return out;
}

std::vector<std::string> lines(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        out.push_back("line " + std::to_string(i) + "\n");
    }
    return out;
}

TEST(QueuedTextSink, WritesEveryRecordInOrderWhenTheOutputKeepsUp) {
    BlockableOutput output;
    QueuedTextSink sink(output.output(), "{message}", false, 8);
    for (int i = 1; i <= 50; ++i) {
        sink.write(record("line " + std::to_string(i)));
        ASSERT_TRUE(sink.drain(10s)); // one at a time: the queue never fills
    }
    EXPECT_EQ(output.written(), lines(1, 50));
}

// The player starts a selection in the console: every later write would block. Logging goes on at full
// speed (the test's own thread would hang otherwise), the queue keeps the first records, the rest are
// counted, and once the selection ends the console shows the kept records, the count, then new ones.
TEST(QueuedTextSink, ABlockedOutputNeverBlocksTheLoggerAndDropsToACount) {
    BlockableOutput output;
    constexpr int capacity = 5;
    QueuedTextSink sink(output.output(), "{message}", false, capacity);
    output.block();
    sink.write(record("line 1"));
    output.wait_entered(1); // the writer holds line 1 and is blocked in the console

    auto logging = std::async(std::launch::async, [&] {
        for (int i = 2; i <= 100; ++i) {
            sink.write(record("line " + std::to_string(i)));
        }
    });
    ASSERT_EQ(logging.wait_for(10s), std::future_status::ready) << "a blocked console blocked the logger";
    EXPECT_FALSE(sink.drain(50ms)) << "nothing can drain while the console is blocked";

    output.release();
    ASSERT_TRUE(sink.drain(10s));
    sink.write(record("line 101"));
    ASSERT_TRUE(sink.drain(10s));

    std::vector<std::string> expected = lines(1, 1 + capacity);
    expected.push_back(QueuedTextSink::dropped_line(100 - 1 - capacity));
    expected.push_back("line 101\n");
    EXPECT_EQ(output.written(), expected);
    EXPECT_EQ(QueuedTextSink::dropped_line(94),
              "… 94 log lines dropped: the console was not taking output\n");
}

TEST(QueuedTextSink, DropsAtTheEndAreCountedAtTheDrain) {
    BlockableOutput output;
    QueuedTextSink sink(output.output(), "{message}", false, 2);
    output.block();
    sink.write(record("line 1"));
    output.wait_entered(1);
    for (int i = 2; i <= 10; ++i) {
        sink.write(record("line " + std::to_string(i)));
    }
    output.release();
    ASSERT_TRUE(sink.drain(10s));
    std::vector<std::string> expected = lines(1, 3);
    expected.push_back(QueuedTextSink::dropped_line(7));
    EXPECT_EQ(output.written(), expected);
}

// The process's exit waits for the console only so long: a console blocked for good cannot hold it.
TEST(QueuedTextSink, DestroyingTheSinkWithABlockedOutputReturns) {
    auto output = std::make_shared<BlockableOutput>();
    auto destroyed = std::async(std::launch::async, [output] {
        // The writer may still be in the output after the test: it keeps the output alive itself.
        QueuedTextSink sink([output](std::string_view text) { output->output()(text); }, "{message}", false,
                            4);
        output->block();
        sink.write(record("line 1"));
        output->wait_entered(1);
        sink.write(record("line 2"));
    });
    EXPECT_EQ(destroyed.wait_for(QueuedTextSink::DRAIN_BOUND + 10s), std::future_status::ready);
    output->release(); // lets the writer thread end
}

} // namespace
} // namespace gemsight::logging
