// The game window closes, is minimised or leaves the foreground at each stage of a scan started over
// the API: the worker ends with the line that names what happened, the mouse button is not left held,
// the counts can still be read, and once the window is back the next scan runs to its end.
#include "api_test_fixture.hpp"

#include "sim/model/game_layout.hpp"
#include "sim/model/norvane_game.hpp"
#include "wiring/request_providers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace gemsight::integration {
namespace {

using platform::fake::MouseEvent;
using platform::fake::MouseEventKind;

enum class Stage { scene_check, cell_click, action_click, probe, drag };
enum class Fault { close, minimise, background };

std::string to_string(Stage stage) {
    switch (stage) {
    case Stage::scene_check:
        return "SceneCheck";
    case Stage::cell_click:
        return "CellClick";
    case Stage::action_click:
        return "ActionClick";
    case Stage::probe:
        return "Probe";
    case Stage::drag:
        return "Drag";
    }
    return "?";
}

std::string to_string(Fault fault) {
    switch (fault) {
    case Fault::close:
        return "Close";
    case Fault::minimise:
        return "Minimise";
    case Fault::background:
        return "Background";
    }
    return "?";
}

class WindowFaults : public ApiTest, public ::testing::WithParamInterface<std::tuple<Stage, Fault>> {
protected:
    sim::HostedNorvane& game() { return world_.session.game(); }

    void inject(Fault fault) {
        switch (fault) {
        case Fault::close:
            game().vanish();
            break;
        case Fault::minimise:
            world_.desktop().set_minimized(game().handle(), true);
            break;
        case Fault::background:
            game().lose_foreground();
            break;
        }
    }

    void recover(Fault fault) {
        switch (fault) {
        case Fault::close:
            game().reopen();
            break;
        case Fault::minimise:
            world_.desktop().set_minimized(game().handle(), false);
            world_.desktop().set_foreground(game().handle());
            break;
        case Fault::background:
            world_.desktop().set_foreground(game().handle());
            break;
        }
    }

    // Arms the fault for the first moment the scan reaches `stage`; it fires once.
    void arm(Stage stage, Fault fault) {
        auto fire = [this, fault] {
            if (!fired_.exchange(true)) {
                inject(fault);
            }
        };
        auto& desktop = world_.desktop();
        switch (stage) {
        case Stage::scene_check:
            capture_hook_ = desktop.add_capture_hook([fire](const core::Region&) { fire(); });
            break;
        case Stage::probe:
            // The scrollbar probe reads a few pixels; every other capture takes the whole window. The
            // first probe looks for the bottom before the drag, the second runs inside it.
            capture_hook_ = desktop.add_capture_hook([this, fire](const core::Region& region) {
                if (region.width() < 32 && region.height() < 32 && ++probes_ == 2) {
                    fire();
                }
            });
            break;
        case Stage::cell_click:
        case Stage::action_click:
            input_hook_ = desktop.add_input_hook([this, stage, fire](const MouseEvent& event) {
                if (event.kind != MouseEventKind::click) {
                    return;
                }
                const sim::GameLayout layout(game().window().client_size());
                const bool on_grid = layout.to_ui(event.client.x) < layout.panel().x0;
                if (stage == Stage::cell_click ? on_grid && ++grid_clicks_ == 3 : !on_grid) {
                    fire();
                }
            });
            break;
        case Stage::drag:
            input_hook_ = desktop.add_input_hook([fire](const MouseEvent& event) {
                if (event.kind == MouseEventKind::move && event.left_button_down) {
                    fire();
                }
            });
            break;
        }
    }

    void disarm() {
        if (capture_hook_ != 0) {
            world_.desktop().remove_capture_hook(capture_hook_);
        }
        if (input_hook_ != 0) {
            world_.desktop().remove_input_hook(input_hook_);
        }
    }

    void wait_until_idle() {
        // The finished event comes from the worker just before it returns.
        for (int i = 0; i < 10000 && client_.get("/api/scanning_status").json().at("is_running") == true;
             ++i) {
            std::this_thread::yield();
        }
        ASSERT_EQ(client_.get("/api/scanning_status").json().at("is_running"), false);
    }

    nlohmann::json expected_counts(const std::vector<sim::Essence>& before) {
        const auto expected =
            tool::expected_scan(before, wiring::get_user_setting_manager_dep()->get_user_setting(),
                                *testing::sim_world().static_game_data, before.size());
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [weapon, count] : expected.counts) {
            out[weapon] = count;
        }
        return out;
    }

    std::atomic<bool> fired_{false};
    int grid_clicks_ = 0;
    int probes_ = 0;
    int capture_hook_ = 0;
    int input_hook_ = 0;
};

constexpr const char* kNotInFront = "Norvane窗口不在前台，停止基质扫描。";
constexpr const char* kWrongScene = "当前界面不是基质界面。请按 \"N\" 键打开贵重品库后切换到武器基质页面。";
constexpr const char* kClickUnverified = "游戏可能没有收到点击，停止基质扫描。";
constexpr const char* kWindowLayerError =
    "Exception in thread ScannerThread: Target window not found. Tried titles: Norvane";

struct Ending {
    const char* line;
    const char* reason;
};

// How the run ends. A window gone or blank at the scene check is the wrong scene; a window closing
// under the capture of a cell, or under the look that verifies a button click, is an error of the
// window layer, which the scan does not catch; a minimised window shows the verifier no button, so
// the click counts as not reaching the game; every other fault is seen by the next foreground check,
// before anything more is clicked or dragged.
Ending expected_ending(Stage stage, Fault fault) {
    if (stage == Stage::scene_check && fault != Fault::background) {
        return {kWrongScene, "window_lost"};
    }
    if ((stage == Stage::cell_click || stage == Stage::action_click) && fault == Fault::close) {
        return {kWindowLayerError, "error"};
    }
    if (stage == Stage::action_click && fault == Fault::minimise) {
        return {kClickUnverified, "click_unverified"};
    }
    return {kNotInFront, "window_lost"};
}

TEST_P(WindowFaults, ScanEndsCleanlyAndTheNextScanWorks) {
    const auto [stage, fault] = GetParam();
    arm(stage, fault);
    ASSERT_EQ(client_.post("/api/start_scanning").status, 200);
    ASSERT_TRUE(world_.events.wait_for_type("task_finished", 1));
    disarm();
    ASSERT_NO_FATAL_FAILURE(wait_until_idle());
    EXPECT_TRUE(fired_) << "the scan never reached the stage";

    const auto finished = world_.events.of_type("task_finished").at(0);
    const auto lines = log_.lines();
    std::string tail;
    for (std::size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i) {
        tail += lines[i] + "\n";
    }
    const Ending ending = expected_ending(stage, fault);
    EXPECT_EQ(finished.at("reason"), ending.reason) << tail;
    const auto ending_lines = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(ending.line) != std::string::npos;
    });
    EXPECT_EQ(ending_lines, 1) << ending.line << "\n" << tail;
    EXPECT_FALSE(world_.desktop().left_button_down());
    const auto counts = client_.get("/api/weapon_essence_counts");
    ASSERT_EQ(counts.status, 200);
    EXPECT_TRUE(counts.json().at("counts").is_object());
    EXPECT_EQ(counts.json().at("counts"), finished.at("counts"));

    // The window comes back and the player returns to the top of the list; a fresh scan walks the
    // whole inventory.
    recover(fault);
    game().with_game([](sim::NorvaneGame& g) { g.set_scroll_rows(0); });
    const auto before = world_.session.inventory();
    ASSERT_EQ(client_.post("/api/start_scanning").status, 200);
    ASSERT_TRUE(world_.events.wait_for_type("task_finished", 2));
    ASSERT_NO_FATAL_FAILURE(wait_until_idle());
    const auto second = world_.events.of_type("task_finished").at(1);
    EXPECT_EQ(second.at("reason"), "completed");
    EXPECT_EQ(second.at("total"), static_cast<int>(before.size()));
    EXPECT_EQ(client_.get("/api/weapon_essence_counts").json().at("counts"), expected_counts(before));
    EXPECT_FALSE(world_.desktop().left_button_down());
}

INSTANTIATE_TEST_SUITE_P(
    EveryStage, WindowFaults,
    ::testing::Combine(::testing::Values(Stage::scene_check, Stage::cell_click, Stage::action_click,
                                         Stage::probe, Stage::drag),
                       ::testing::Values(Fault::close, Fault::minimise, Fault::background)),
    [](const auto& info) { return to_string(std::get<0>(info.param)) + to_string(std::get<1>(info.param)); });

} // namespace
} // namespace gemsight::integration
