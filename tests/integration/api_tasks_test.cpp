// The automation endpoints on the real server against the simulated game on the fake desktop:
// guards, toggling between tasks, counts during and after a scan, the exit flow and the events.
#include "api_test_fixture.hpp"

#include "sim/model/norvane_game.hpp"
#include "wiring/request_providers.hpp"

#include <thread>

namespace gemsight::integration {
namespace {

using test_support::ClickGate;
using test_support::HeaderList;

class TasksApi : public ApiTest {
protected:
    nlohmann::json status() { return client_.get("/api/scanning_status").json(); }
    nlohmann::json counts() { return client_.get("/api/weapon_essence_counts").json(); }

    // Sends a request that will wait for the worker, lets the held click go once the stop has been
    // asked, and returns the answer.
    test_support::HttpReply stop_through(ClickGate& gate, const std::string& target,
                                         const std::string& body) {
        test_support::HttpTestClient stopper(world_.port());
        stopper.send("POST", target, body);
        EXPECT_TRUE(log_.wait_for("正在停止扫描服务..."));
        gate.release();
        return stopper.receive();
    }

    // The counts a correct scan of the first `judged` essences of `before` leaves.
    static nlohmann::json expected_counts(const std::vector<sim::Essence>& before, std::size_t judged) {
        const auto expected =
            tool::expected_scan(before, wiring::get_user_setting_manager_dep()->get_user_setting(),
                                *testing::sim_world().static_game_data, judged);
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [weapon, count] : expected.counts) {
            out[weapon] = count;
        }
        return out;
    }

    void show_screen(sim::Screen screen) {
        world_.session.game().with_game([screen](sim::NorvaneGame& game) { game.set_screen(screen); });
    }

    bool wait_task_finished(std::size_t count = 1) {
        return world_.events.wait_for_type("task_finished", count);
    }
};

TEST_F(TasksApi, IdleStatusAndEmptyCountsBeforeAnyScan) {
    EXPECT_EQ(status(), (nlohmann::json{{"is_running", false}}));
    EXPECT_EQ(counts(), (nlohmann::json{{"counts", nlohmann::json::object()}}));
}

TEST_F(TasksApi, MissingGameWindowWithTheUiInFrontAnswers404FromTheExistenceGuard) {
    world_.session.game().vanish();
    put_game_in_background(true);
    for (const auto& [target, body] : std::vector<std::pair<std::string, std::string>>{
             {"/api/toggle_scanning", R"({"task_type": "essence"})"},
             {"/api/start_scanning", ""},
             {"/api/recognize_once", ""}}) {
        const auto reply = client_.post(target, body);
        EXPECT_EQ(reply.status, 404) << target;
        EXPECT_EQ(reply.json(), (nlohmann::json{{"detail", "Target window not found. Tried titles: Norvane "
                                                           "未检测到Norvane窗口，无法执行操作。"}}))
            << target;
    }
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(world_.audio->enable_count(), 0);
}

TEST_F(TasksApi, NeitherWindowInFrontAnswers404FromTheForegroundGuard) {
    put_game_in_background(false);
    const auto reply = client_.post("/api/toggle_scanning", R"({"task_type": "essence"})");
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.json().at("detail"), "Target window not active. Tried titles: Norvane, " +
                                             config::get_webview_title() +
                                             " 前台窗口不是Norvane或 WebView，无法执行操作。");
    EXPECT_EQ(status()["is_running"], false);
}

TEST_F(TasksApi, PageRequestWithoutAUiWindowCountsAsTheUiInFront) {
    put_game_in_background(false);
    for (const std::string& origin : {std::string(kUiOrigin), std::string(kDevOrigin)}) {
        const auto reply = client_.post("/api/recognize_once", "", {{"Origin", origin}});
        EXPECT_EQ(reply.status, 200) << origin << reply.body;
        EXPECT_EQ(reply.body, "null");
        // The one-shot brings the game forward; let it end before the next case.
        ASSERT_TRUE(wait_task_finished(static_cast<std::size_t>(world_.audio->enable_count())));
        world_.desktop().lose_foreground();
    }
    // With a UI window of ours that is not in front, the page's origin is not enough.
    ui_window_ = world_.desktop().add_window({.title = config::get_webview_title()});
    world_.desktop().lose_foreground();
    EXPECT_EQ(client_.post("/api/recognize_once", "", {{"Origin", kUiOrigin}}).status, 404);
}

TEST_F(TasksApi, InvalidTaskTypeAnswers422AndTouchesNoTask) {
    for (const char* body : {R"({"task_type": "fishing"})", "{}", R"({"task_type": 1})", "[]", "{"}) {
        const auto reply = client_.post("/api/toggle_scanning", body);
        ASSERT_EQ(reply.status, 422) << body;
        const auto problem = reply.json().at("detail").at(0);
        EXPECT_EQ(problem.at("loc").at(0), "body") << body;
    }
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(world_.audio->enable_count(), 0);
}

// A 200 KB nesting bomb in the body used to overflow the stack while its 422 answer was built, and
// the whole server with it.
TEST_F(TasksApi, DeeplyNestedBodyAnswers422AndTheServerGoesOn) {
    const std::string bomb = R"({"task_type": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const auto reply = client_.post("/api/toggle_scanning", bomb, {{"Origin", kUiOrigin}});
    ASSERT_EQ(reply.status, 422);
    const auto problem = reply.json().at("detail").at(0);
    EXPECT_EQ(problem.at("type"), "json_too_deep");
    EXPECT_EQ(problem.at("msg"),
              "JSON nested too deeply: at most 64 levels of arrays and objects are accepted");
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(client_.get("/api/config").status, 200);
}

TEST_F(TasksApi, CountsGrowDuringTheScanAndStayAtTheStopValues) {
    const auto before = world_.session.inventory();
    ClickGate gate(world_.desktop(), 15);
    ASSERT_EQ(client_.post("/api/start_scanning").body, "null");
    ASSERT_TRUE(gate.wait_held());
    EXPECT_EQ(status()["is_running"], true);
    const auto judged_so_far = world_.events.of_type("essence").size();
    ASSERT_GT(judged_so_far, 0U);
    EXPECT_EQ(counts()["counts"], expected_counts(before, judged_so_far));

    // A one-shot recognition while the scan runs leaves the scan alone.
    EXPECT_EQ(client_.post("/api/recognize_once").body, "null");
    EXPECT_EQ(log_.count("扫描已在运行中。"), 1);
    EXPECT_EQ(status()["is_running"], true);

    // The second start stops the first.
    const auto stopped = stop_through(gate, "/api/start_scanning", "");
    EXPECT_EQ(stopped.status, 200);
    EXPECT_EQ(stopped.body, "null");
    EXPECT_EQ(status()["is_running"], false);
    const auto judged = world_.events.of_type("essence").size();
    EXPECT_EQ(counts()["counts"], expected_counts(before, judged));
    EXPECT_EQ(world_.audio->enable_count(), 1);
    EXPECT_EQ(world_.audio->disable_count(), 1);
    ASSERT_TRUE(wait_task_finished());
    EXPECT_EQ(world_.events.of_type("task_finished").at(0).at("reason"), "stopped");
}

TEST_F(TasksApi, ToggleStopsTheScanWhateverTaskTypeItNames) {
    ClickGate gate(world_.desktop(), 5);
    ASSERT_EQ(client_.post("/api/toggle_scanning", R"({"task_type": "essence"})").status, 200);
    ASSERT_TRUE(gate.wait_held());
    const auto reply = stop_through(gate, "/api/toggle_scanning", R"({"task_type": "delivery_claim"})");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(status()["is_running"], false);
    // Nothing new started: one start, one stop.
    EXPECT_EQ(world_.audio->enable_count(), 1);
    EXPECT_EQ(world_.audio->disable_count(), 1);
    EXPECT_EQ(world_.events.of_type("task_started").size(), 1U);
}

TEST_F(TasksApi, ToggleForTheEssenceTaskStopsARunningClaimer) {
    show_screen(sim::Screen::delivery);
    ClickGate gate(world_.desktop(), 3); // the claimer's third refresh
    ASSERT_EQ(client_.post("/api/toggle_scanning", R"({"task_type": "delivery_claim"})").status, 200);
    ASSERT_TRUE(gate.wait_held());
    EXPECT_EQ(status()["is_running"], true);
    EXPECT_EQ(world_.events.of_type("task_started").at(0).at("task_type"), "delivery_claim");

    const auto reply = stop_through(gate, "/api/toggle_scanning", R"({"task_type": "essence"})");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(world_.audio->disable_count(), 1);
    ASSERT_TRUE(wait_task_finished());
    const auto finished = world_.events.of_type("task_finished").at(0);
    EXPECT_EQ(finished.at("task_type"), "delivery_claim");
    EXPECT_EQ(finished.at("reason"), "stopped");
    EXPECT_FALSE(world_.events.of_type("claim_refresh").empty());
    EXPECT_EQ(world_.events.of_type("task_started").size(), 1U);
}

// The explicit stop: it never starts a task, whatever ran before, and needs no game window.
TEST_F(TasksApi, StopTaskWithNothingRunningStartsNothing) {
    const nlohmann::json nothing{{"stopped", nullptr}, {"running", nullptr}};
    EXPECT_EQ(client_.post("/api/stop_task").json(), nothing);

    // A task that has just ended by itself: a toggle here would start a second one, a stop must not.
    ASSERT_EQ(client_.post("/api/recognize_once").status, 200);
    ASSERT_TRUE(wait_task_finished());
    for (const char* body : {"", "{}", R"({"task_type": null})", R"({"task_type": "recognize_once"})"}) {
        const auto reply = client_.post("/api/stop_task", body);
        EXPECT_EQ(reply.status, 200) << body;
        EXPECT_EQ(reply.json(), nothing) << body;
    }
    world_.session.game().vanish();
    EXPECT_EQ(client_.post("/api/stop_task").json(), nothing);
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(world_.events.of_type("task_started").size(), 1U);
    EXPECT_EQ(world_.audio->enable_count(), 1);
    EXPECT_EQ(world_.audio->disable_count(), 0);
    EXPECT_EQ(log_.count("扫描未在运行。"), 0);
}

TEST_F(TasksApi, StopTaskStopsARunningPreviewAndNamesIt) {
    const auto before = world_.session.inventory();
    ClickGate gate(world_.desktop(), 5);
    ASSERT_EQ(client_.post("/api/start_scanning", R"({"dry_run": true})").status, 200);
    ASSERT_TRUE(gate.wait_held());
    const auto reply = stop_through(gate, "/api/stop_task", R"({"task_type": "essence"})");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json(), (nlohmann::json{{"stopped", {{"task_type", "essence"}, {"dry_run", true}}},
                                            {"running", nullptr}}));
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(world_.audio->disable_count(), 1);
    ASSERT_TRUE(wait_task_finished());
    EXPECT_EQ(world_.events.of_type("task_finished").at(0).at("reason"), "stopped");
    // A preview clicks no button, so the game's inventory is as it was.
    EXPECT_EQ(world_.session.inventory(), before);
}

TEST_F(TasksApi, StopTaskForAnotherKindLeavesTheRunningTaskAlone) {
    show_screen(sim::Screen::delivery);
    ClickGate gate(world_.desktop(), 3);
    ASSERT_EQ(client_.post("/api/toggle_scanning", R"({"task_type": "delivery_claim"})").status, 200);
    ASSERT_TRUE(gate.wait_held());
    const nlohmann::json claimer{{"task_type", "delivery_claim"}, {"dry_run", false}};
    const auto left = client_.post("/api/stop_task", R"({"task_type": "essence"})");
    EXPECT_EQ(left.status, 200);
    EXPECT_EQ(left.json(), (nlohmann::json{{"stopped", nullptr}, {"running", claimer}}));
    EXPECT_EQ(status()["is_running"], true);
    EXPECT_EQ(world_.audio->disable_count(), 0);

    const auto stopped = stop_through(gate, "/api/stop_task", "");
    EXPECT_EQ(stopped.json(), (nlohmann::json{{"stopped", claimer}, {"running", nullptr}}));
    EXPECT_EQ(status()["is_running"], false);
    ASSERT_TRUE(wait_task_finished());
    EXPECT_EQ(world_.events.of_type("task_started").size(), 1U);
}

TEST_F(TasksApi, StopTaskWithAnInvalidBodyAnswers422AndStopsNothing) {
    ClickGate gate(world_.desktop(), 5);
    ASSERT_EQ(client_.post("/api/start_scanning").status, 200);
    ASSERT_TRUE(gate.wait_held());
    for (const char* body : {R"({"task_type": "fishing"})", R"({"task_type": 1})", "[]", "{"}) {
        const auto reply = client_.post("/api/stop_task", body);
        ASSERT_EQ(reply.status, 422) << body;
        EXPECT_EQ(reply.json().at("detail").at(0).at("loc").at(0), "body") << body;
    }
    EXPECT_EQ(status()["is_running"], true);
    EXPECT_EQ(world_.audio->disable_count(), 0);
    EXPECT_EQ(stop_through(gate, "/api/stop_task", "").json().at("stopped").at("task_type"), "essence");
}

TEST_F(TasksApi, EventStreamOfAWholeScanMatchesTheFinalInventory) {
    const auto before = world_.session.inventory();
    ASSERT_EQ(client_.post("/api/start_scanning").status, 200);
    ASSERT_TRUE(wait_task_finished());
    EXPECT_EQ(status()["is_running"], false);
    const auto after = world_.session.inventory();

    const auto lines = world_.events.lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        ASSERT_EQ(line.back(), '\n');
        ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line per event";
    }
    EXPECT_EQ(nlohmann::json::parse(lines.front()),
              (nlohmann::json{{"type", "task_started"}, {"task_type", "essence"}}));
    const auto essences = world_.events.of_type("essence");
    ASSERT_EQ(essences.size(), before.size());
    int total = 0;
    for (std::size_t i = 0; i < essences.size(); ++i) {
        const auto& event = essences[i];
        bool locked = event.at("locked").get<bool>();
        bool deprecated = event.at("deprecated").get<bool>();
        EXPECT_EQ(locked, before[i].locked) << i;
        for (const auto& action : event.at("actions")) {
            if (action == "lock") {
                locked = !locked;
            } else {
                deprecated = !deprecated;
            }
        }
        EXPECT_EQ(locked, after[i].locked) << i;
        EXPECT_EQ(deprecated, after[i].deprecated) << i;
        for (std::size_t slot = 0; slot < 3; ++slot) {
            const auto& stat = event.at("stats").at(slot);
            EXPECT_EQ(stat.is_null() ? std::optional<std::string>() : stat.get<std::string>(),
                      before[i].stats[slot])
                << i;
        }
        total += event.at("quality") == "skip" ? 0 : 1;
    }
    const auto pages = world_.events.of_type("page");
    ASSERT_EQ(pages.size(), 2U);
    // The last page is in view, so the walk's estimate is exact: both pages and every essence.
    EXPECT_EQ(pages.back(),
              (nlohmann::json{{"type", "page"},
                              {"page", 2},
                              {"last", true},
                              {"estimate", {{"pages", 2}, {"essences", before.size()}, {"about", false}}}}));
    const auto finished = nlohmann::json::parse(lines.back());
    EXPECT_EQ(finished.at("type"), "task_finished");
    EXPECT_EQ(finished.at("reason"), "completed");
    EXPECT_EQ(finished.at("total"), total);
    EXPECT_EQ(finished.at("counts"), expected_counts(before, before.size()));
    // The finished scan's counts are still served.
    EXPECT_EQ(counts()["counts"], finished.at("counts"));
}

TEST_F(TasksApi, ExitDuringAScanStopsItBeforeClosingTheUi) {
    ClickGate gate(world_.desktop(), 4);
    ASSERT_EQ(client_.post("/api/start_scanning").status, 200);
    ASSERT_TRUE(gate.wait_held());
    const auto reply = stop_through(gate, "/api/exit", "");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "null");
    EXPECT_EQ(world_.ui_window_closed.load(), 1);
    EXPECT_EQ(status()["is_running"], false);
    EXPECT_EQ(world_.audio->disable_count(), 1);
    const auto lines = log_.lines();
    const auto at = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    EXPECT_LT(at("正在执行程序退出流程..."), at("正在停止扫描服务..."));
    EXPECT_LT(at("Scanner thread joined."), at("正在销毁 Webview 窗口..."));
}

TEST_F(TasksApi, ReadsStayAnsweredWhileAStopWaitsForTheWorker) {
    ClickGate gate(world_.desktop(), 4);
    ASSERT_EQ(client_.post("/api/start_scanning").status, 200);
    ASSERT_TRUE(gate.wait_held());
    test_support::HttpTestClient stopper(world_.port());
    stopper.send("POST", "/api/start_scanning");
    ASSERT_TRUE(log_.wait_for("正在停止扫描服务..."));
    // The stop holds the task lock on a worker thread; routes that do not need it still answer.
    EXPECT_EQ(client_.get("/api/config").status, 200);
    EXPECT_EQ(client_.get("/api/static/rarity_colors").status, 200);
    gate.release();
    EXPECT_EQ(stopper.receive().status, 200);
}

} // namespace
} // namespace gemsight::integration
