// The task service with scripted engines: start, stop, toggle, cues, failures and the worker's end.
#include "services/scanner_service.hpp"

#include "support/task_test_support.hpp"
#include "wait_idle.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace gemsight::services {
namespace {

using namespace std::chrono_literals;
using test_support::LogWatch;

// Runs until asked to stop, checking between short steps the way the real engines do.
class StepUntilStoppedEngine final : public core::AutomationEngine, public core::EventSource {
public:
    void execute(core::StopEvent& stop_event) override {
        char name[32] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        thread_name_ = name;
        started_.set_value();
        while (!stop_event.is_set()) {
            std::this_thread::sleep_for(1ms);
        }
        ++runs_;
    }
    [[nodiscard]] std::string_view task_type() const override { return "delivery_claim"; }

    void wait_started() { started_.get_future().wait(); }
    [[nodiscard]] const std::string& thread_name() const { return thread_name_; }
    [[nodiscard]] int runs() const { return runs_; }

private:
    std::promise<void> started_;
    std::string thread_name_;
    std::atomic<int> runs_{0};
};

// Returns at once, or throws when told to.
class OneStepEngine final : public core::AutomationEngine, public core::EventSource {
public:
    explicit OneStepEngine(bool fail = false, core::TaskEndReason reason = core::TaskEndReason::completed)
        : fail_(fail), reason_(reason) {}
    void execute(core::StopEvent& /*stop_event*/) override {
        note_end_reason(reason_);
        if (fail_) {
            throw std::runtime_error("engine broke");
        }
    }
    [[nodiscard]] std::string_view task_type() const override { return "recognize_once"; }

private:
    bool fail_;
    core::TaskEndReason reason_;
};

bool wait_idle(const ScannerService& service, const testing::RecordingEventSink& events) {
    return testing::wait_idle(service, events, 30s);
}

class ScannerServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<NullAudioService> audio_ = std::make_shared<NullAudioService>();
    std::shared_ptr<testing::RecordingEventSink> events_ = std::make_shared<testing::RecordingEventSink>();
    ScannerService service_{audio_, events_};
    LogWatch log_;
};

TEST_F(ScannerServiceTest, ToggleStartsOnScannerThreadThenStopsAndWaitsWithBothCues) {
    auto engine = std::make_shared<StepUntilStoppedEngine>();
    service_.toggle_scan([&] { return engine; });
    engine->wait_started();
    EXPECT_TRUE(service_.is_running());
    EXPECT_EQ(engine->thread_name(), "ScannerThread");
    EXPECT_EQ(service_.get_current_engine(), engine);
    EXPECT_EQ(audio_->enable_count(), 1);
    EXPECT_EQ(audio_->disable_count(), 0);

    service_.toggle_scan([]() -> std::shared_ptr<core::AutomationEngine> {
        ADD_FAILURE() << "a toggle that stops must not build anything";
        return nullptr;
    });
    // The stop has waited for the worker: the engine's run is over when the toggle returns.
    EXPECT_EQ(engine->runs(), 1);
    EXPECT_FALSE(service_.is_running());
    EXPECT_EQ(service_.get_current_engine(), nullptr);
    EXPECT_EQ(audio_->disable_count(), 1);
    for (const char* line : {"正在启动扫描服务...", "Starting scanner thread.", "正在停止扫描服务...",
                             "Scanner thread joined."}) {
        EXPECT_EQ(log_.count(line), 1) << line;
    }
    ASSERT_EQ(events_->finished().size(), 1U);
    EXPECT_EQ(events_->started().at(0).task_type, "delivery_claim");
    EXPECT_EQ(events_->finished().at(0).reason, core::TaskEndReason::stopped);
}

TEST_F(ScannerServiceTest, StartWhileRunningWarnsAndLeavesTheTaskAlone) {
    auto engine = std::make_shared<StepUntilStoppedEngine>();
    service_.start_scan([&] { return engine; });
    engine->wait_started();
    bool factory_called = false;
    service_.start_scan([&]() -> std::shared_ptr<core::AutomationEngine> {
        factory_called = true;
        return std::make_shared<OneStepEngine>();
    });
    EXPECT_FALSE(factory_called);
    EXPECT_EQ(log_.count("扫描已在运行中。"), 1);
    EXPECT_TRUE(service_.is_running());
    EXPECT_EQ(service_.get_current_engine(), engine);
    EXPECT_EQ(audio_->enable_count(), 1);
    service_.stop_scan();
}

// Work in place of a task (scrolling the game's list) never meets a task: refused while one runs,
// and every start (a toggle's too) is refused while it runs; afterwards tasks start as before.
TEST_F(ScannerServiceTest, WorkInPlaceOfATaskAndTasksKeepApart) {
    auto engine = std::make_shared<StepUntilStoppedEngine>();
    service_.start_scan([&] { return engine; });
    engine->wait_started();
    bool ran = false;
    EXPECT_FALSE(service_.run_in_place_of_task([&] { ran = true; }));
    EXPECT_FALSE(ran);
    service_.stop_scan();

    bool factory_called = false;
    const auto factory = [&]() -> std::shared_ptr<core::AutomationEngine> {
        factory_called = true;
        return std::make_shared<OneStepEngine>();
    };
    bool nested = true;
    EXPECT_TRUE(service_.run_in_place_of_task([&] {
        service_.start_scan(factory);
        service_.toggle_scan(factory);
        nested = service_.run_in_place_of_task([] {});
        EXPECT_FALSE(service_.is_running());
    }));
    EXPECT_FALSE(factory_called);
    EXPECT_FALSE(nested);
    EXPECT_EQ(log_.count("正在把基质列表滚动到顶部，请稍后再开始任务。"), 2);

    // A throw leaves the service free again.
    EXPECT_THROW(service_.run_in_place_of_task([] { throw std::runtime_error("drag failed"); }),
                 std::runtime_error);
    service_.start_scan(factory);
    EXPECT_TRUE(factory_called);
    EXPECT_TRUE(wait_idle(service_, *events_));
}

TEST_F(ScannerServiceTest, StopWhenIdleWarnsAndPlaysNothing) {
    service_.stop_scan();
    EXPECT_EQ(log_.count("扫描未在运行。"), 1);
    EXPECT_EQ(audio_->disable_count(), 0);
    EXPECT_EQ(log_.count("正在停止扫描服务..."), 0);
}

TEST_F(ScannerServiceTest, FailingFactoryReachesTheCallerAndChangesNothing) {
    auto first = std::make_shared<OneStepEngine>();
    service_.start_scan([&] { return first; });
    ASSERT_TRUE(wait_idle(service_, *events_));

    EXPECT_THROW(service_.toggle_scan([]() -> std::shared_ptr<core::AutomationEngine> {
        throw std::runtime_error("no window");
    }),
                 std::runtime_error);
    EXPECT_FALSE(service_.is_running());
    EXPECT_EQ(service_.get_current_engine(), first);
    EXPECT_EQ(audio_->enable_count(), 1);
    EXPECT_EQ(events_->started().size(), 1U);
}

TEST_F(ScannerServiceTest, EngineExceptionEndsTheWorkerSilentlyAndTheServiceGoesOn) {
    service_.start_scan([] { return std::make_shared<OneStepEngine>(true); });
    ASSERT_TRUE(wait_idle(service_, *events_));
    EXPECT_EQ(audio_->enable_count(), 1);
    EXPECT_EQ(audio_->disable_count(), 0);
    ASSERT_EQ(events_->finished().size(), 1U);
    EXPECT_EQ(events_->finished().at(0).reason, core::TaskEndReason::error);

    // A stop now finds nothing running; the next start works.
    service_.stop_scan();
    EXPECT_EQ(log_.count("扫描未在运行。"), 1);
    auto engine = std::make_shared<StepUntilStoppedEngine>();
    service_.start_scan([&] { return engine; });
    engine->wait_started();
    EXPECT_TRUE(service_.is_running());
    service_.stop_scan();
    EXPECT_EQ(audio_->disable_count(), 1);
}

TEST_F(ScannerServiceTest, TaskEndingByItselfKeepsItsEngineAndReportsItsOwnReason) {
    auto engine = std::make_shared<OneStepEngine>(false, core::TaskEndReason::window_lost);
    service_.start_scan([&] { return engine; });
    ASSERT_TRUE(wait_idle(service_, *events_));
    EXPECT_EQ(service_.get_current_engine(), engine);
    EXPECT_EQ(audio_->disable_count(), 0);
    ASSERT_EQ(events_->finished().size(), 1U);
    EXPECT_EQ(events_->finished().at(0).task_type, "recognize_once");
    EXPECT_EQ(events_->finished().at(0).reason, core::TaskEndReason::window_lost);

    // The ended worker is replaced by the next start without a warning.
    auto next = std::make_shared<StepUntilStoppedEngine>();
    service_.start_scan([&] { return next; });
    next->wait_started();
    EXPECT_EQ(service_.get_current_engine(), next);
    EXPECT_EQ(log_.count("扫描已在运行中。"), 0);
    service_.stop_scan();
}

TEST_F(ScannerServiceTest, NonGridTasksLeaveTheCountsEmpty) {
    service_.start_scan([] { return std::make_shared<OneStepEngine>(); });
    ASSERT_TRUE(wait_idle(service_, *events_));
    EXPECT_TRUE(service_.get_weapon_essence_counts().empty());
}

TEST_F(ScannerServiceTest, ClosingStopsTheTaskAndEveryLaterStartIsRefused) {
    auto engine = std::make_shared<StepUntilStoppedEngine>();
    service_.start_scan([&] { return engine; });
    engine->wait_started();
    service_.close();
    EXPECT_FALSE(service_.is_running());
    EXPECT_EQ(engine->runs(), 1);
    EXPECT_EQ(audio_->disable_count(), 1);

    // Neither a start nor a toggle builds anything or runs again; closing twice is harmless.
    const auto never = []() -> std::shared_ptr<core::AutomationEngine> {
        ADD_FAILURE() << "no engine is built while closing";
        return nullptr;
    };
    service_.start_scan(never);
    service_.toggle_scan(never);
    service_.close();
    EXPECT_EQ(log_.count("程序正在退出，不再开始新任务。"), 2);
    EXPECT_EQ(events_->started().size(), 1U);
    EXPECT_EQ(audio_->enable_count(), 1);
}

// Holds the task's end event until released, as a slow report save does.
class HeldFinishSink final : public core::EventSink {
public:
    void task_started(const core::TaskStartedEvent& /*event*/) override {}
    void essence(const core::EssenceEvent& /*event*/) override {}
    void page(const core::PageEvent& /*event*/) override {}
    void claim_refresh(const core::ClaimRefreshEvent& /*event*/) override {}
    void task_finished(const core::TaskFinishedEvent& /*event*/) override {
        in_finish_.set_value();
        release_.get_future().wait();
        published_ = true;
    }
    void wait_in_finish() { in_finish_.get_future().wait(); }
    void release() { release_.set_value(); }
    [[nodiscard]] bool published() const { return published_; }

private:
    std::promise<void> in_finish_;
    std::promise<void> release_;
    std::atomic<bool> published_{false};
};

// A task that ended by itself is no longer running while it still publishes its end; closing waits
// for that, so nothing of the task follows the program's exit.
TEST(ScannerServiceClose, WaitsForATaskThatEndedByItselfToFinishPublishing) {
    auto sink = std::make_shared<HeldFinishSink>();
    ScannerService service(std::make_shared<NullAudioService>(), sink);
    service.start_scan([] { return std::make_shared<OneStepEngine>(); });
    sink->wait_in_finish();
    EXPECT_FALSE(service.is_running());
    auto closing = std::async(std::launch::async, [&] { service.close(); });
    EXPECT_EQ(closing.wait_for(50ms), std::future_status::timeout) << "close returned while the end was held";
    sink->release();
    closing.get();
    EXPECT_TRUE(sink->published());
}

// A start whose engine is still being built when the exit begins (a request in flight) runs nothing:
// the refusal is checked again once the engine is there.
TEST_F(ScannerServiceTest, AStartHeldInItsFactoryWhenTheExitBeginsRunsNothing) {
    std::promise<void> in_factory;
    std::promise<void> release_factory;
    auto engine = std::make_shared<OneStepEngine>();
    auto start = std::async(std::launch::async, [&] {
        service_.start_scan([&] {
            in_factory.set_value();
            release_factory.get_future().wait();
            return engine;
        });
    });
    in_factory.get_future().wait();
    service_.refuse_new_tasks(); // the signal's thread: returns at once, whatever holds the service
    release_factory.set_value();
    start.get();
    service_.close();
    EXPECT_FALSE(service_.is_running());
    EXPECT_TRUE(events_->started().empty());
    EXPECT_EQ(audio_->enable_count(), 0);
    EXPECT_EQ(log_.count("Starting scanner thread."), 0);
    EXPECT_EQ(log_.count("程序正在退出，不再开始新任务。"), 1);
}

TEST(ScannerServiceLifetime, DestroyingTheServiceStopsItsWorker) {
    auto engine = std::make_shared<StepUntilStoppedEngine>();
    {
        ScannerService service;
        service.start_scan([&] { return engine; });
        engine->wait_started();
    }
    EXPECT_EQ(engine->runs(), 1);
}

} // namespace
} // namespace gemsight::services
