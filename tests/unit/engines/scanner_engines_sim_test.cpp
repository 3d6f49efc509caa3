// The essence engines against the simulated game: whole scans leave every essence as the settings
// ask, and stops, lost foreground, vanishing windows and the page-flip switch end runs cleanly.
#include "scanner/draggable_scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "layout/logical_size.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "support/sanitizer_build.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <numeric>

namespace gemsight::testing {
namespace {

using platform::fake::MouseEvent;
using platform::fake::MouseEventKind;

int page_capacity(core::Size physical) {
    const auto logical = layout::compute_logical_size(physical.width, physical.height);
    const auto profile = layout::build_resolution_profile(logical.width, logical.height);
    return static_cast<int>(profile->essence_icon_x_list().size() * profile->essence_icon_y_list().size());
}

std::vector<int> first_indices(int count) {
    std::vector<int> indices(static_cast<std::size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

// Runs a whole scan and checks the game's final state, the counts, the visits and the closing lines.
void expect_full_scan(core::Size size, int count, std::uint64_t seed) {
    SCOPED_TRACE(fmt::format("{}x{}, {} essences, seed {}", size.width, size.height, count, seed));
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.resolution = size, .seed = seed, .count = count}, dir.path());
    SelectionRecorder recorder(session);
    tool::ScopedLogCapture capture;
    auto engine = session.scanner_engine();
    ASSERT_NE(dynamic_cast<scanner::DraggableScannerEngine*>(engine.get()), nullptr);
    core::StopEvent stop_event;
    engine->execute(stop_event);

    const auto expected =
        tool::expected_scan(session.initial_inventory(), session.settings().get_user_setting(),
                            *sim_world().static_game_data, static_cast<std::size_t>(count));
    std::vector<int> visits = first_indices(count);
    if (count == 2) {
        // Of two cards it cannot be told which wears the selection frame: the other one is selected
        // first, so the first card's click shows on screen.
        visits.insert(visits.begin(), 1);
    }
    EXPECT_EQ(recorder.selections(), visits) << "every essence visited once, in order";
    EXPECT_TRUE(session.inventory() == expected.inventory);
    EXPECT_EQ(engine->get_weapon_essence_counts(), expected.counts);
    EXPECT_EQ(engine->get_total_essence_count(), expected.total);

    const auto log = capture.log().texts();
    EXPECT_EQ(count_prefix(log, "正在扫描第 "), count);
    const long done = index_of(log, "基质扫描完成。");
    ASSERT_GE(done, 0);
    ASSERT_LT(done + 1, static_cast<long>(log.size()));
    EXPECT_EQ(log[static_cast<std::size_t>(done + 1)], fmt::format("共扫描了 {} 个基质。", expected.total));
    if (!expected.counts.empty()) {
        ASSERT_LT(done + 2, static_cast<long>(log.size()));
        EXPECT_EQ(log[static_cast<std::size_t>(done + 2)], "武器基质数量统计：");
        EXPECT_EQ(static_cast<long>(log.size()), done + 3 + static_cast<long>(expected.counts.size()));
    }
    EXPECT_FALSE(contains_line(log, fmt::format("已达到最大页数限制 ({})，扫描停止。", 100)));
    EXPECT_FALSE(session.desktop().left_button_down());
}

// Under ThreadSanitizer, which runs these scans about ten times slower, every fifth case is enough to
// drive each code path over threads.
constexpr int kCaseStride = kThreadSanitizerBuild ? 5 : 1;

// Every remainder of a 45-card page over one and two pages, in three slices so each stays short.
class EveryRemainderAt1080p : public ::testing::TestWithParam<int> {};

TEST_P(EveryRemainderAt1080p, LeavesEveryEssenceAsTheSettingsAsk) {
    for (int remainder = GetParam(); remainder < GetParam() + 15; remainder += kCaseStride) {
        const int pages_before = remainder == 0 ? 1 : remainder % 2;
        expect_full_scan({1920, 1080}, 45 * pages_before + remainder,
                         100 + static_cast<std::uint64_t>(remainder));
    }
}

INSTANTIATE_TEST_SUITE_P(FullScan, EveryRemainderAt1080p, ::testing::Values(0, 15, 30));

TEST(FullScan, ThreePagesAt1080p) {
    expect_full_scan({1920, 1080}, 2 * 45 + 17, 99);
}

TEST(FullScan, OtherWindowSizes) {
    for (const core::Size size : {core::Size{2560, 1440}, core::Size{2560, 1080}, core::Size{1920, 1200}}) {
        const int capacity = page_capacity(size);
        for (const int count : {3, capacity, capacity + 7}) {
            if (kThreadSanitizerBuild && count == capacity) {
                continue; // the partly filled second page covers a full first one as well
            }
            expect_full_scan(size, count, 7);
        }
    }
}

// Fires `action` at the n-th click on the essence grid, after the game has taken it.
class OnGridClick {
public:
    OnGridClick(tool::SimSession& session, int n, std::function<void()> action)
        : session_(session), n_(n), action_(std::move(action)) {
        id_ = session.desktop().add_input_hook([this](const MouseEvent& event) {
            if (event.kind != MouseEventKind::click) {
                return;
            }
            const sim::GameLayout layout(session_.game().window().client_size());
            if (layout.to_ui(event.client.x) < layout.panel().x0 && ++seen_ == n_) {
                action_();
            }
        });
    }
    ~OnGridClick() { session_.desktop().remove_input_hook(id_); }
    OnGridClick(const OnGridClick&) = delete;
    OnGridClick& operator=(const OnGridClick&) = delete;

private:
    tool::SimSession& session_;
    int n_;
    std::function<void()> action_;
    int seen_ = 0;
    int id_ = 0;
};

void expect_first_judged(tool::SimSession& session, scanner::ScannerEngine& engine, std::size_t judged) {
    const auto expected =
        tool::expected_scan(session.initial_inventory(), session.settings().get_user_setting(),
                            *sim_world().static_game_data, judged);
    EXPECT_TRUE(session.inventory() == expected.inventory);
    EXPECT_EQ(engine.get_weapon_essence_counts(), expected.counts);
    EXPECT_EQ(engine.get_total_essence_count(), expected.total);
}

TEST(InterruptedScan, StopDuringPageFinishesTheCellThenCloses) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 11, .count = 120}, dir.path());
    core::StopEvent stop_event;
    SelectionRecorder recorder(session);
    OnGridClick stop_at(session, 10, [&] { stop_event.set(); });
    tool::ScopedLogCapture capture;
    auto engine = session.scanner_engine();
    engine->execute(stop_event);

    const auto log = capture.log().texts();
    EXPECT_EQ(recorder.selections(), first_indices(10));
    expect_first_judged(session, *engine, 10);
    const long interrupted = index_of(log, "基质扫描被中断。");
    ASSERT_GE(interrupted, 0);
    EXPECT_EQ(log[static_cast<std::size_t>(interrupted + 1)], "基质扫描被中断，停止翻页操作。");
    EXPECT_EQ(log[static_cast<std::size_t>(interrupted + 2)], "基质扫描完成。");
    EXPECT_FALSE(contains_line(log, "开始渐进式拖动翻页..."));
}

TEST(InterruptedScan, StopDuringDragReleasesTheButtonAndCloses) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 12, .count = 120}, dir.path());
    core::StopEvent stop_event;
    int drag_moves = 0;
    const int hook = session.desktop().add_input_hook([&](const MouseEvent& event) {
        if (event.kind == MouseEventKind::move && event.left_button_down && ++drag_moves == 3) {
            stop_event.set();
        }
    });
    tool::ScopedLogCapture capture;
    auto engine = session.scanner_engine();
    engine->execute(stop_event);
    session.desktop().remove_input_hook(hook);

    const auto log = capture.log().texts();
    EXPECT_EQ(drag_moves, 3) << "the drag ends at the step that saw the stop";
    EXPECT_FALSE(session.desktop().left_button_down());
    EXPECT_EQ(count_prefix(log, "正在扫描第 "), 45);
    EXPECT_EQ(count_prefix(log, "检测到滚动条到底"), 0);
    EXPECT_EQ(count_prefix(log, "开始扫描第 2 页"), 0);
    const long done = index_of(log, "基质扫描完成。");
    ASSERT_GE(done, 0);
    EXPECT_EQ(log[static_cast<std::size_t>(done - 1)], "开始渐进式拖动翻页...");
    expect_first_judged(session, *engine, 45);
}

TEST(InterruptedScan, WindowLeavingTheForegroundEndsTheWalkBeforeTheNextClick) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 13, .count = 60, .click_activates = false}, dir.path());
    SelectionRecorder recorder(session);
    OnGridClick leave_at(session, 7, [&] { session.game().lose_foreground(); });
    tool::ScopedLogCapture capture;
    auto engine = session.scanner_engine();
    core::StopEvent stop_event;
    engine->execute(stop_event);

    const auto log = capture.log().texts();
    EXPECT_EQ(recorder.selections(), first_indices(7));
    expect_first_judged(session, *engine, 7);
    const long left = index_of(log, "Norvane窗口不在前台，停止基质扫描。");
    ASSERT_GE(left, 0);
    EXPECT_EQ(log[static_cast<std::size_t>(left + 1)], "基质扫描完成。");
    EXPECT_FALSE(contains_line(log, "开始渐进式拖动翻页..."));
}

TEST(InterruptedScan, VanishingWindowEndsTheRunWithAnError) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 14, .count = 60}, dir.path());
    OnGridClick vanish_at(session, 5, [&] { session.game().vanish(); });
    auto engine = session.scanner_engine();
    core::StopEvent stop_event;
    EXPECT_ANY_THROW(engine->execute(stop_event));
    EXPECT_FALSE(session.desktop().left_button_down());
    // The essences judged before the window went keep their clicks; the counts stay readable.
    expect_first_judged(session, *engine, 4);
}

TEST(ScannerEngines, MissingWindowLogsAndClicksNothing) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 15, .count = 20}, dir.path());
    auto engine = session.scanner_engine();
    session.game().vanish();
    tool::ScopedLogCapture capture;
    core::StopEvent stop_event;
    engine->execute(stop_event);
    EXPECT_EQ(capture.log().texts(), std::vector<std::string>{"未找到Norvane窗口，停止基质扫描。"});
    EXPECT_TRUE(session.desktop().input_log().empty());
}

TEST(ScannerEngines, PageFlipSwitchedOffAfterBuildScansOnePage) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 16, .count = 100}, dir.path());
    auto engine = session.scanner_engine();
    ASSERT_NE(dynamic_cast<scanner::DraggableScannerEngine*>(engine.get()), nullptr);
    auto setting = session.settings().get_user_setting();
    setting.auto_page_flip = false;
    session.settings().update_from_user_setting(setting);

    SelectionRecorder recorder(session);
    tool::ScopedLogCapture capture;
    core::StopEvent stop_event;
    engine->execute(stop_event);
    const auto log = capture.log().texts();
    EXPECT_TRUE(contains_line(log, "自动翻页已关闭，将只扫描当前页。"));
    EXPECT_TRUE(contains_line(log, "基质扫描完成"));
    EXPECT_FALSE(contains_line(log, "开始渐进式拖动翻页..."));
    EXPECT_EQ(recorder.selections(), first_indices(45));
    expect_first_judged(session, *engine, 45);

    // With the switch off, the next request gets the single-page engine.
    auto next = session.scanner_engine();
    EXPECT_EQ(dynamic_cast<scanner::DraggableScannerEngine*>(next.get()), nullptr);
}

TEST(ScannerEngines, SinglePageEngineStopsAtTheLastEssence) {
    SettingsDir dir;
    settings::UserSetting setting;
    setting.auto_page_flip = false;
    tool::SimSession session(sim_world(), {.seed = 17, .count = 23, .user_setting = setting}, dir.path());
    SelectionRecorder recorder(session);
    tool::ScopedLogCapture capture;
    auto engine = session.scanner_engine();
    core::StopEvent stop_event;
    engine->execute(stop_event);
    EXPECT_EQ(recorder.selections(), first_indices(23))
        << "the empty slots after the last essence are not clicked";
    expect_first_judged(session, *engine, 23);
    const auto log = capture.log().texts();
    const long done = index_of(log, "基质扫描完成");
    ASSERT_GE(done, 0);
    EXPECT_EQ(log[static_cast<std::size_t>(done + 1)],
              fmt::format("共扫描了 {} 个基质。", engine->get_total_essence_count()));
}

TEST(ScannerEngines, EssencesWhoseWeaponsAreAllBlockedWarnAndCountForNoWeapon) {
    SettingsDir dir;
    settings::UserSetting setting;
    setting.auto_page_flip = false;
    for (const auto& weapon : sim_world().static_game_data->list_weapons()) {
        setting.trash_weapon_ids.push_back(weapon.weapon_id);
    }
    tool::SimSession session(sim_world(), {.seed = 19, .count = 45, .user_setting = setting}, dir.path());
    tool::ScopedLogCapture capture;
    auto engine = session.scanner_engine();
    core::StopEvent stop_event;
    engine->execute(stop_event);

    int blocked_lines = 0;
    for (const auto& line : capture.log().lines()) {
        if (line.text.rfind("这个基质", 0) != 0) {
            continue;
        }
        const bool all_blocked_trash = line.text.rfind("这个基质虽然匹配武器", 0) == 0;
        blocked_lines += all_blocked_trash ? 1 : 0;
        EXPECT_EQ(line.level, all_blocked_trash ? logging::LogLevel::WARNING : logging::LogLevel::SUCCESS)
            << line.text;
    }
    ASSERT_GT(blocked_lines, 0) << "the inventory should hold essences that fit a weapon";
    EXPECT_TRUE(engine->get_weapon_essence_counts().empty());
    ASSERT_GT(engine->get_total_essence_count(), 0);
    const auto log = capture.log().texts();
    EXPECT_EQ(log.back(), "没有匹配到任何非垃圾武器。");
    expect_first_judged(session, *engine, 45);
}

TEST(ScannerEngines, OneShotInTheForegroundNeitherActivatesNorClicks) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 18, .count = 10}, dir.path());
    tool::ScopedLogCapture capture;
    auto engine = session.one_time_engine();
    core::StopEvent stop_event;
    engine->execute(stop_event);
    EXPECT_TRUE(session.desktop().input_log().empty());
    EXPECT_TRUE(session.desktop().virtual_clock().sleeps().empty());
    const auto log = capture.log().texts();
    EXPECT_EQ(count_prefix(log, "已识别当前基质，属性: "), 1);
    ASSERT_GE(log.size(), 2U) << "the recognition line and the verdict";
    EXPECT_TRUE(session.inventory() == session.initial_inventory());
}

} // namespace
} // namespace gemsight::testing
