// Many callers toggling the one automation thread at once, as hotkeys and the UI can: never two
// workers, no request left hanging, and the status afterwards tells the truth about the last toggle.
// (Workers are told apart by their events, not by thread names: libraries the engines use start
// threads of their own from the worker, and those inherit its name.)
#include "api_test_fixture.hpp"

#include <atomic>
#include <future>
#include <random>
#include <thread>

namespace gemsight::integration {
namespace {

using namespace std::chrono_literals;

class ToggleStorm : public ApiTest {};

TEST_F(ToggleStorm, TwoHundredTogglesFromEightThreadsKeepOneWorkerAndATrueStatus) {
    constexpr int kThreads = 8;
    constexpr int kTogglesPerThread = 25;
    std::vector<std::future<std::vector<int>>> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.push_back(std::async(std::launch::async, [this, t] {
            std::mt19937 random(static_cast<unsigned>(1000 + t));
            test_support::HttpTestClient client(world_.port());
            std::vector<int> statuses;
            for (int i = 0; i < kTogglesPerThread; ++i) {
                switch (random() % 3) {
                case 0:
                    statuses.push_back(
                        client.post("/api/toggle_scanning", R"({"task_type": "essence"})").status);
                    break;
                case 1:
                    statuses.push_back(
                        client.post("/api/toggle_scanning", R"({"task_type": "delivery_claim"})").status);
                    break;
                default:
                    statuses.push_back(client.post("/api/start_scanning").status);
                    break;
                }
            }
            return statuses;
        }));
    }
    // A deadlock shows as callers that never return.
    for (auto& caller : callers) {
        ASSERT_EQ(caller.wait_for(120s), std::future_status::ready) << "a toggle never returned";
    }
    int answered = 0;
    for (auto& caller : callers) {
        for (const int status : caller.get()) {
            EXPECT_EQ(status, 200);
            ++answered;
        }
    }
    EXPECT_EQ(answered, kThreads * kTogglesPerThread);
    // Every run started and finished in turn: no second run began while one was going. (The worker
    // publishes both events itself, first and last thing, so they bracket its engine's whole run.)
    int running = 0;
    int starts = 0;
    for (const auto& line : world_.events.lines()) {
        const auto type = nlohmann::json::parse(line).at("type");
        if (type == "task_started") {
            EXPECT_EQ(running, 0) << "a task started while another ran";
            ++running;
            ++starts;
        } else if (type == "task_finished") {
            EXPECT_EQ(running, 1);
            --running;
        }
    }
    EXPECT_GT(starts, 1);

    // The last toggle that took effect decides: after a stop nothing runs; after a start the task
    // runs until it stops itself, and its finished event says why.
    const auto lines = log_.lines();
    const auto last_start = std::find(lines.rbegin(), lines.rend(), "正在启动扫描服务...");
    const auto last_stop = std::find(lines.rbegin(), lines.rend(), "正在停止扫描服务...");
    const bool last_was_start = last_start < last_stop;
    const bool reported_running = client_.get("/api/scanning_status").json().at("is_running");
    if (!last_was_start) {
        EXPECT_FALSE(reported_running);
        std::string tail;
        const auto events = world_.events.lines();
        for (std::size_t i = events.size() > 4 ? events.size() - 4 : 0; i < events.size(); ++i) {
            tail += events[i] + "\n";
        }
        for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i) {
            tail += lines[i] + "\n";
        }
        EXPECT_EQ(running, 0) << tail;
    } else if (reported_running) {
        // The status turns true when the start is taken; the worker announces itself on its own
        // thread a moment later, so the events read above may not show this run yet.
        if (running == 0) {
            ASSERT_TRUE(world_.events.wait_for_type("task_started", static_cast<std::size_t>(starts) + 1))
                << "the status says running, but no run started after the last one finished";
            ++starts;
        }
        ASSERT_EQ(client_.post("/api/start_scanning").status, 200); // stops it
    }
    ASSERT_TRUE(world_.events.wait_for_type("task_finished", static_cast<std::size_t>(starts)));
    for (int i = 0; i < 10000 && client_.get("/api/scanning_status").json().at("is_running") == true; ++i) {
        std::this_thread::yield();
    }
    EXPECT_EQ(client_.get("/api/scanning_status").json().at("is_running"), false);
    EXPECT_EQ(client_.get("/api/weapon_essence_counts").status, 200);
}

} // namespace
} // namespace gemsight::integration
