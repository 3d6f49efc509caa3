// The delivery claimer against the simulated job list: success at once or after refreshes, the
// checks that refuse to click, and stops during either wait.
#include "delivery/delivery_claimer_engine.hpp"

#include "engine_sim_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace gemsight::testing {
namespace {

using namespace std::chrono_literals;

struct ClaimRun {
    std::vector<std::string> log;
    int refreshes = 0;
    int enable_cues = 0;
    int clicks = 0;
};

int click_count(tool::SimSession& session) {
    int clicks = 0;
    for (const auto& event : session.desktop().input_log()) {
        clicks += event.kind == platform::fake::MouseEventKind::click ? 1 : 0;
    }
    return clicks;
}

// Calls `action` once, after the first wait of exactly `seconds`.
void after_first_wait_of(tool::SimSession& session, double seconds, std::function<void()> action) {
    auto& clock = session.desktop().virtual_clock();
    clock.set_sleep_hook([&clock, seconds, action = std::move(action), done = false](auto) mutable {
        const auto sleeps = clock.sleeps();
        if (!done && !sleeps.empty() &&
            std::chrono::abs(sleeps.back() - std::chrono::duration_cast<platform::Clock::duration>(
                                                 std::chrono::duration<double>(seconds))) < 1ms) {
            done = true;
            action();
        }
    });
}

ClaimRun run_claimer(tool::SimSession& session, core::StopEvent& stop_event) {
    auto audio = std::make_shared<services::NullAudioService>();
    tool::ScopedLogCapture capture;
    session.claimer_engine(audio)->execute(stop_event);
    session.desktop().virtual_clock().set_sleep_hook({});
    return {capture.log().texts(),
            session.game().with_game([](sim::NorvaneGame& g) { return g.delivery().refresh_count(); }),
            audio->enable_count(), click_count(session)};
}

TEST(DeliveryClaimer, TicketAtFirstLookClicksNothing) {
    SettingsDir dir;
    tool::SimSession session(
        sim_world(), {.seed = 1, .count = 0, .screen = sim::Screen::delivery, .ticket_after = 0}, dir.path());
    core::StopEvent stop_event;
    const auto run = run_claimer(session, stop_event);
    EXPECT_EQ(run.clicks, 0);
    EXPECT_EQ(run.enable_cues, 1);
    EXPECT_TRUE(contains_line(run.log, "已找到武陵调度券！抢单成功。"));
    EXPECT_FALSE(contains_line(run.log, "抢单引擎已停止。"));
    EXPECT_EQ(count_prefix(run.log, "未检测到武陵调度券"), 0);
}

TEST(DeliveryClaimer, RefreshesUntilTheTicketShows) {
    const struct {
        core::Size size;
        int ticket_after;
    } cases[] = {{{1920, 1080}, 3}, {{1280, 720}, 2}, {{2560, 1440}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " after " << c.ticket_after);
        SettingsDir dir;
        tool::SimSession session(sim_world(),
                                 {.resolution = c.size,
                                  .seed = 2,
                                  .count = 0,
                                  .screen = sim::Screen::delivery,
                                  .ticket_after = c.ticket_after},
                                 dir.path());
        core::StopEvent stop_event;
        const auto run = run_claimer(session, stop_event);
        EXPECT_EQ(run.refreshes, c.ticket_after);
        EXPECT_EQ(run.clicks, c.ticket_after) << "one refresh click per look without the ticket";
        EXPECT_EQ(run.enable_cues, 1);
        EXPECT_EQ(count_prefix(run.log, "未检测到武陵调度券，正在刷新..."), c.ticket_after);
        EXPECT_EQ(run.log.back(), "已找到武陵调度券！抢单成功。");
        // The pauses after each look and refresh, plus the few frames each look waits for a list that
        // stands still.
        EXPECT_GE(session.virtual_seconds(), 5.5 * c.ticket_after);
        EXPECT_LE(session.virtual_seconds(), 5.5 * c.ticket_after + 0.1 * (c.ticket_after + 1));
    }
}

TEST(DeliveryClaimer, RefusesWhatIsUnsafeToClick) {
    const struct {
        const char* name;
        core::Size size;
        sim::Screen screen;
        std::vector<std::string> expected_tail;
    } cases[] = {
        {"wide window",
         {2560, 1080},
         sim::Screen::delivery,
         {"当前仅支持 1920x1080 分辨率的Norvane窗口，检测到分辨率为 (2560, 1080)，停止抢单。",
          "抢单引擎已停止。"}},
        {"tall window",
         {1920, 1200},
         sim::Screen::delivery,
         {"当前仅支持 1920x1080 分辨率的Norvane窗口，检测到分辨率为 (1920, 1200)，停止抢单。",
          "抢单引擎已停止。"}},
        {"essence screen",
         {1920, 1080},
         sim::Screen::essence,
         {"窗口检查或场景检查失败，停止抢单。", "抢单引擎已停止。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDir dir;
        tool::SimSession session(
            sim_world(), {.resolution = c.size, .seed = 3, .count = 5, .screen = c.screen}, dir.path());
        core::StopEvent stop_event;
        const auto run = run_claimer(session, stop_event);
        EXPECT_EQ(run.clicks, 0);
        EXPECT_EQ(run.enable_cues, 0);
        ASSERT_GE(run.log.size(), c.expected_tail.size());
        EXPECT_EQ(std::vector<std::string>(run.log.end() - static_cast<long>(c.expected_tail.size()),
                                           run.log.end()),
                  c.expected_tail);
        if (c.screen == sim::Screen::essence) {
            EXPECT_EQ(count_prefix(run.log, "不在运送委托列表界面。检测到: Unknown ("), 1);
        }
    }
}

TEST(DeliveryClaimer, BackgroundWindowIsBroughtForwardAndLosingItStopsBeforeClicking) {
    SettingsDir dir;
    tool::SimSession session(
        sim_world(), {.seed = 4, .count = 0, .screen = sim::Screen::delivery, .ticket_after = 5}, dir.path());
    session.game().lose_foreground();
    after_first_wait_of(session, 2.5, [&] { session.game().lose_foreground(); });
    core::StopEvent stop_event;
    const auto run = run_claimer(session, stop_event);
    EXPECT_EQ(session.desktop().virtual_clock().sleeps().front(), std::chrono::milliseconds(500))
        << "the activation is followed by its settle wait";
    EXPECT_EQ(run.clicks, 0);
    EXPECT_EQ(run.refreshes, 0);
    ASSERT_GE(run.log.size(), 2U);
    EXPECT_EQ(run.log[run.log.size() - 2], "Norvane窗口不在前台，停止抢单。");
    EXPECT_EQ(run.log.back(), "抢单引擎已停止。");
}

TEST(DeliveryClaimer, StopDuringEitherWait) {
    const struct {
        double wait_seconds;
        int refreshes;
    } cases[] = {{2.5, 0}, {3.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait_seconds);
        SettingsDir dir;
        tool::SimSession session(sim_world(),
                                 {.seed = 5, .count = 0, .screen = sim::Screen::delivery, .ticket_after = 5},
                                 dir.path());
        core::StopEvent stop_event;
        after_first_wait_of(session, c.wait_seconds, [&] { stop_event.set(); });
        const auto run = run_claimer(session, stop_event);
        EXPECT_EQ(run.refreshes, c.refreshes);
        EXPECT_EQ(run.clicks, c.refreshes);
        EXPECT_EQ(run.enable_cues, 0);
        EXPECT_EQ(count_prefix(run.log, "未检测到武陵调度券，正在刷新..."), 1);
        EXPECT_EQ(run.log.back(), "抢单引擎已停止。");
    }
}

TEST(DeliveryClaimer, StopAlreadySetStillBringsTheWindowForward) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 6, .count = 0, .screen = sim::Screen::delivery},
                             dir.path());
    session.game().lose_foreground();
    core::StopEvent stop_event;
    stop_event.set();
    const auto run = run_claimer(session, stop_event);
    EXPECT_TRUE(session.desktop().is_foreground(session.game().handle()));
    // The profile's first-build line may come first, once per process.
    ASSERT_GE(run.log.size(), 2U);
    EXPECT_EQ(std::vector<std::string>(run.log.end() - 2, run.log.end()),
              (std::vector<std::string>{"开始抢单...", "抢单引擎已停止。"}));
    EXPECT_EQ(run.clicks, 0);
}

} // namespace
} // namespace gemsight::testing
