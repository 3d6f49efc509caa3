#include "logging/logger.hpp"

#include "capturing_sink.hpp"
#include "logging/log_core.hpp"
#include "logging/sinks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::logging {
namespace {

using testing_support::CapturingSink;

// Each test gets its own core, so the process-wide sinks play no part.
class LoggerTest : public ::testing::Test {
protected:
    std::shared_ptr<LogCore> core_ = std::make_shared<LogCore>();
    Logger log_{core_};
    std::shared_ptr<CapturingSink> sink_ = std::make_shared<CapturingSink>();
};

TEST_F(LoggerTest, FillsPlaceholdersInOrderAndKeepsBracesWithoutArguments) {
    core_->add_sink(sink_, LogLevel::TRACE);
    log_.info("Logger initialized with level: {}", "INFO");
    log_.info("{a} stays as written");
    log_.info("bad {} {}", 1); // too few arguments: logged, not thrown
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0].message, "Logger initialized with level: INFO");
    EXPECT_EQ(records[1].message, "{a} stays as written");
    EXPECT_TRUE(records[2].message.starts_with("bad {} {} <format error: ")) << records[2].message;
    EXPECT_EQ(records[0].location.line, __LINE__ - 8);
    EXPECT_TRUE(records[0].location.file_path.ends_with("logger_test.cpp"));
}

TEST_F(LoggerTest, LazyProducersRunOnlyWhenSomeSinkTakesTheRecord) {
    int runs = 0;
    const auto producer = [&] {
        ++runs;
        return std::string("costly");
    };
    log_.opt({.lazy = true}).debug("profile: {}", producer); // no sink at all
    core_->add_sink(sink_, LogLevel::INFO);
    log_.opt({.lazy = true}).debug("profile: {}", producer); // below the only threshold
    EXPECT_EQ(runs, 0);
    log_.opt({.lazy = true}).info("profile: {} {}", producer, 7);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(sink_->records().size(), 1U);
    EXPECT_EQ(sink_->records()[0].message, "profile: costly 7");
}

TEST_F(LoggerTest, ThrowingProducerDoesNotFailTheCall) {
    core_->add_sink(sink_, LogLevel::TRACE);
    EXPECT_NO_THROW(log_.opt({.lazy = true}).info("x {}", []() -> std::string { throw 5; }));
    EXPECT_NO_THROW(
        log_.opt({.lazy = true}).info("y {}", []() -> std::string { throw std::runtime_error("nope"); }));
    ASSERT_EQ(sink_->records().size(), 2U);
    EXPECT_EQ(sink_->records()[1].message, "y {} <format error: nope>");
}

TEST_F(LoggerTest, ColoursBindAndExceptionReachTheRecord) {
    core_->add_sink(sink_, LogLevel::TRACE);
    log_.opt({.colors = true}).success("<green>ok</>");
    log_.bind("module", "scanner").warning("w");
    try {
        throw std::runtime_error("boom");
    } catch (...) {
        log_.exception("Unexpected error in {}", "engine");
    }
    log_.info("no exception here");
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 4U);
    EXPECT_TRUE(records[0].message_is_markup);
    EXPECT_EQ(records[0].level, LogLevel::SUCCESS);
    EXPECT_FALSE(records[1].message_is_markup);
    EXPECT_EQ(records[1].extra.at("module"), "scanner");
    EXPECT_EQ(records[2].level, LogLevel::ERROR);
    EXPECT_EQ(records[2].message, "Unexpected error in engine");
    ASSERT_TRUE(records[2].exception);
    EXPECT_THROW(std::rethrow_exception(records[2].exception), std::runtime_error);
    EXPECT_FALSE(records[3].exception);
}

TEST_F(LoggerTest, ThresholdsArePerSink) {
    auto errors_only = std::make_shared<CapturingSink>();
    core_->add_sink(sink_, LogLevel::DEBUG);
    core_->add_sink(errors_only, LogLevel::ERROR);
    log_.trace("t");
    log_.debug("d");
    log_.error("e");
    log_.log(static_cast<LogLevel>(45), "between error and critical");
    EXPECT_EQ(sink_->records().size(), 3U);
    EXPECT_EQ(errors_only->records().size(), 2U);
}

class ThrowingSink : public Sink {
public:
    void write(const LogRecord&) override { throw std::runtime_error("disk full"); }
};

// A stream every write to fails: a full disk where there is a device for it, otherwise a stream
// opened for reading only.
std::FILE* open_failing_stream() {
#ifdef _WIN32
    const std::string path = ::testing::TempDir() + "gemsight_read_only_stream";
    if (std::FILE* create = std::fopen(path.c_str(), "w")) {
        std::fclose(create);
    }
    return std::fopen(path.c_str(), "r");
#else
    return std::fopen("/dev/full", "w");
#endif
}

TEST_F(LoggerTest, FailingSinksNeverFailTheCall) {
    core_->add_sink(std::make_shared<ThrowingSink>(), LogLevel::TRACE);
    std::FILE* full = open_failing_stream();
    ASSERT_NE(full, nullptr);
    core_->add_sink(std::make_shared<StreamSink>(full, "{message}", false), LogLevel::TRACE);
    core_->add_sink(sink_, LogLevel::TRACE);
    EXPECT_NO_THROW(log_.info("first"));
    EXPECT_NO_THROW(log_.info("second"));
    EXPECT_EQ(sink_->records().size(), 2U);
    std::fclose(full);
}

// Logs from inside its own write, as a sink that reports its own trouble would.
class SelfLoggingSink : public Sink {
public:
    explicit SelfLoggingSink(const Logger& log) : log_(log) {}
    void write(const LogRecord& record) override {
        ++writes;
        log_.warning("sink saw: {}", record.message);
    }
    int writes = 0;

private:
    Logger log_;
};

TEST_F(LoggerTest, SinkThatLogsDoesNotDeadlockOrRecurse) {
    auto self_logging = std::make_shared<SelfLoggingSink>(log_);
    const SinkId self_logging_id = core_->add_sink(self_logging, LogLevel::TRACE);
    core_->add_sink(sink_, LogLevel::TRACE);
    log_.info("hello");
    EXPECT_EQ(self_logging->writes, 1);
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].message, "sink saw: hello");
    EXPECT_EQ(records[1].message, "hello");
    // The sink's logger owns the core that owns the sink: only removing the sink breaks the cycle.
    EXPECT_TRUE(core_->remove_sink(self_logging_id));
}

// Formats like a real sink and checks that no two writes overlap and none comes after removal.
class CheckingSink : public FormattingSink {
public:
    CheckingSink() : FormattingSink("[{level}] {message}", false) {}
    std::atomic<bool> in_write{false};
    std::atomic<bool> removed{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> writes_after_removal{0};
    std::string text; // touched only inside write_text, which the core serialises

protected:
    void write_text(const std::string& formatted) override {
        if (in_write.exchange(true)) {
            ++overlaps;
        }
        if (removed) {
            ++writes_after_removal;
        }
        for (const char c : formatted) { // byte by byte, so an unserialised write would interleave
            text += c;
        }
        in_write = false;
    }
};

TEST_F(LoggerTest, SinksComeAndGoWhileFourThreadsLog) {
    auto steady = std::make_shared<CheckingSink>();
    core_->add_sink(steady, LogLevel::TRACE);
    constexpr int kThreads = 4;
    constexpr int kRecords = 2000;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i) {
                log_.info("thread {} record {} {}", t, i, std::string(40, 'x'));
            }
            ++finished;
        });
    }
    std::vector<std::shared_ptr<CheckingSink>> transient;
    while (finished < kThreads) {
        auto sink = std::make_shared<CheckingSink>();
        const SinkId id = core_->add_sink(sink, LogLevel::DEBUG);
        std::this_thread::yield();
        ASSERT_TRUE(core_->remove_sink(id));
        sink->removed = true;
        transient.push_back(sink);
    }
    for (auto& thread : threads) {
        thread.join();
    }

    for (const auto& sink : transient) {
        EXPECT_EQ(sink->overlaps, 0);
        EXPECT_EQ(sink->writes_after_removal, 0);
    }
    EXPECT_EQ(steady->overlaps, 0);
    const std::regex line(R"(\[INFO\] thread [0-3] record \d+ x{40})");
    std::vector<int> next(kThreads, 0);
    std::size_t start = 0;
    int lines = 0;
    while (start < steady->text.size()) {
        const std::size_t end = steady->text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string one = steady->text.substr(start, end - start);
        ASSERT_TRUE(std::regex_match(one, line)) << one;
        // Records of one thread reach the sink in the order they were logged.
        const int t = one[14] - '0';
        EXPECT_EQ(std::stoi(one.substr(one.find("record ") + 7)), next[t]++);
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, kThreads * kRecords);
}

} // namespace
} // namespace gemsight::logging
