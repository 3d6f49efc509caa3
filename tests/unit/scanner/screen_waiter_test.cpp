// ScreenWaiter: settles only on two agreeing ready captures (never on a half-drawn frame), is capped
// exactly by the fixed wait it replaces, sleeps a whole poll interval between captures, and ends at
// once on a stop.
#include "scanner/screen_waiter.hpp"

#include "logging/log_core.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

namespace gemsight::scanner {
namespace {

// Time that moves only when the waiter sleeps, plus an optional cost per capture.
struct TestTime {
    double seconds = 0.0;
};

// A screen whose one region shows a value that depends on the time: `shades` lists (from, shade).
class TimedScreen final : public core::ImageSource {
public:
    TimedScreen(TestTime& time, std::vector<std::pair<double, int>> shades, double capture_cost = 0.0)
        : time_(time), shades_(std::move(shades)), capture_cost_(capture_cost) {}

    cv::Mat screenshot(const std::optional<core::Region>& region) override {
        int shade = 0;
        for (const auto& [from, value] : shades_) {
            if (time_.seconds >= from) {
                shade = value;
            }
        }
        const core::Region r = region.value_or(core::Region{{0, 0}, {8, 8}});
        time_.seconds += capture_cost_;
        ++captures;
        return cv::Mat(r.height(), r.width(), CV_8UC3, cv::Scalar::all(shade));
    }
    core::Size get_client_size() override { return {8, 8}; }

    int captures = 0;

private:
    TestTime& time_;
    std::vector<std::pair<double, int>> shades_;
    double capture_cost_;
};

class TimedActions final : public core::WindowActions {
public:
    explicit TimedActions(TestTime& time) : time_(time) {}
    bool target_exists() override { return true; }
    bool target_is_active() override { return true; }
    bool restore() override { return false; }
    bool activate() override { return false; }
    bool show() override { return false; }
    void click(int, int) override {}
    void wait(double seconds) override {
        waits.push_back(seconds);
        time_.seconds += seconds;
        if (on_wait) {
            on_wait(static_cast<int>(waits.size()));
        }
    }
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::time_point{} +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(time_.seconds));
    }
    core::DragResult progressive_drag(int, int, int, int, int, double,
                                      const core::DragStepCallback&) override {
        return {};
    }

    std::vector<double> waits;
    std::function<void(int wait_number)> on_wait;

private:
    TestTime& time_;
};

const core::Region kRegion{{0, 0}, {4, 4}};

ScreenWatch shows_shade(int shade) {
    return {kRegion, [shade](const cv::Mat& capture) { return capture.at<cv::Vec3b>(0, 0)[0] == shade; }};
}

double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

TEST(ScreenWaiterTest, SettlesOnTheFirstTwoAgreeingReadyCapturesNeverOnAHalfDrawnFrame) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> shades; // 10 old, 50 half drawn, 90 new
        int expected_polls;
    };
    const std::vector<Case> cases{
        // Polls at 17, 34, 51, 68 ms: new from 51 and 68 agree.
        {"answer at 40 ms", {{0.0, 10}, {0.040, 90}}, 4},
        // The half-drawn frame (50..66.7 ms) is caught at 51; 68 and 85 agree on the new screen.
        {"half drawn at 50 ms", {{0.0, 10}, {0.050, 50}, {0.0667, 90}}, 5},
        // Already answered before the first poll: two polls.
        {"answer at once", {{0.0, 90}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestTime time;
        TimedScreen screen(time, c.shades);
        TimedActions actions(time);
        const core::StopEvent stop;
        ScreenWaiter waiter(screen, actions, stop);
        const auto half_drawn_ready = [](const cv::Mat& capture) {
            return capture.at<cv::Vec3b>(0, 0)[0] != 10;
        };
        const ScreenWaitResult result = waiter.wait_for({{kRegion, half_drawn_ready}}, 0.3, "test");
        EXPECT_EQ(result.outcome, ScreenWaitOutcome::settled);
        ASSERT_EQ(result.captures.size(), 1U);
        EXPECT_EQ(result.captures[0].at<cv::Vec3b>(0, 0)[0], 90)
            << "the agreed pixels are the finished screen";
        EXPECT_EQ(result.capture_count, c.expected_polls);
        EXPECT_EQ(actions.waits, std::vector<double>(static_cast<std::size_t>(c.expected_polls), 0.017))
            << "a whole poll interval between captures, never a spin";
        EXPECT_NEAR(result.waited_seconds, 0.017 * c.expected_polls, 1e-9);
    }
}

TEST(ScreenWaiterTest, EveryWatchMustBeReadyAndAgree) {
    TestTime time;
    TimedScreen screen(time, {{0.0, 10}, {0.1, 90}});
    TimedActions actions(time);
    const core::StopEvent stop;
    ScreenWaiter waiter(screen, actions, stop);
    // The second watch waits for a shade that never comes: no settling on the first watch alone.
    const ScreenWaitResult result = waiter.wait_for({shows_shade(90), shows_shade(200)}, 0.3, "two watches");
    EXPECT_EQ(result.outcome, ScreenWaitOutcome::capped);
    EXPECT_TRUE(result.captures.empty());
}

class LineSink final : public logging::Sink {
public:
    void write(const logging::LogRecord& record) override {
        const std::lock_guard lock(mutex);
        lines.push_back(record.message);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(ScreenWaiterTest, ACapIsExactlyTheFixedWaitWithNoCaptureAtTheCapAndADebugLine) {
    TestTime time;
    TimedScreen screen(time, {{0.0, 10}});
    TimedActions actions(time);
    const core::StopEvent stop;
    ScreenWaiter waiter(screen, actions, stop);
    auto sink = std::make_shared<LineSink>();
    const auto id = logging::log_core().add_sink(sink, logging::LogLevel::DEBUG);
    const ScreenWaitResult result = waiter.wait_for({shows_shade(90)}, 0.3, "cell click");
    logging::log_core().remove_sink(id);

    EXPECT_EQ(result.outcome, ScreenWaitOutcome::capped);
    EXPECT_NEAR(sum(actions.waits), 0.3, 1e-9);
    ASSERT_EQ(actions.waits.size(), 18U); // 17 polls of 17 ms, then the 11 ms left
    EXPECT_NEAR(actions.waits.back(), 0.011, 1e-9);
    EXPECT_EQ(result.capture_count, 17) << "the caller captures at the cap, as after a fixed wait";
    EXPECT_EQ(sink->lines,
              std::vector<std::string>{
                  "[ScreenWaiter] cell click: no settled screen within 0.300 s, going on at the cap"});
}

TEST(ScreenWaiterTest, CapturesThatTakeTimeCountAgainstTheCap) {
    TestTime time;
    TimedScreen screen(time, {{0.0, 10}}, /*capture_cost=*/0.010);
    TimedActions actions(time);
    const core::StopEvent stop;
    ScreenWaiter waiter(screen, actions, stop);
    const ScreenWaitResult result = waiter.wait_for({shows_shade(90)}, 0.3, "slow captures");
    EXPECT_EQ(result.outcome, ScreenWaitOutcome::capped);
    EXPECT_LE(time.seconds, 0.3 + 1e-9) << "the last sleep is shortened by what the captures took";
    EXPECT_NEAR(result.waited_seconds, time.seconds, 1e-9);
    EXPECT_EQ(result.capture_count, 11); // 11 rounds of 17 ms + 10 ms fit before the cap
}

TEST(ScreenWaiterTest, AStopEndsTheWaitAtOnce) {
    for (const int stop_after_wait : {0, 1, 3}) {
        SCOPED_TRACE(stop_after_wait);
        TestTime time;
        TimedScreen screen(time, {{0.0, 10}});
        TimedActions actions(time);
        core::StopEvent stop;
        if (stop_after_wait == 0) {
            stop.set();
        }
        actions.on_wait = [&](int wait_number) {
            if (wait_number == stop_after_wait) {
                stop.set();
            }
        };
        ScreenWaiter waiter(screen, actions, stop);
        const ScreenWaitResult result = waiter.wait_for({shows_shade(90)}, 0.3, "stopped");
        EXPECT_EQ(result.outcome, ScreenWaitOutcome::stopped);
        EXPECT_EQ(actions.waits.size(), static_cast<std::size_t>(stop_after_wait));
        EXPECT_EQ(screen.captures, std::max(0, stop_after_wait - 1)) << "no capture after the stop";
        EXPECT_NEAR(result.waited_seconds, 0.017 * stop_after_wait, 1e-9);
    }
}

TEST(ScreenWaiterTest, RejectsAPollIntervalThatIsNotPositive) {
    TestTime time;
    TimedScreen screen(time, {});
    TimedActions actions(time);
    const core::StopEvent stop;
    for (const double interval : {0.0, -0.01, std::nan("")}) {
        EXPECT_THROW(ScreenWaiter(screen, actions, stop, interval), std::invalid_argument);
    }
}

} // namespace
} // namespace gemsight::scanner
