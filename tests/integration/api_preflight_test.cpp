// GET /api/preflight through the real server and the process's providers, over the simulated game on
// the fake desktop the providers use.
#include "api/preflight_routes.hpp"

#include "api_test_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace gemsight::integration {
namespace {

// A server of its own with the preflight route as the program wires it; the game and the providers'
// environment are the API world's.
class PreflightApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ApiWorld::get();
        server::Router api_tree;
        api_tree.include("", api::make_preflight_routes(api::wired_preflight_route_deps()));
        server::Router routes;
        routes.include("/api", api_tree);
        server::ServerOptions options;
        options.cors_origins = {kUiOrigin, kDevOrigin};
        server_ = std::make_unique<server::HttpServer>(options, std::move(routes));
        server_->start();
    }
    static void TearDownTestSuite() {
        server_->stop();
        server_.reset();
    }
    void TearDown() override {
        auto& game = world_.session.game();
        if (!game.present()) {
            game.reopen();
        }
        world_.desktop().set_minimized(game.handle(), false);
        world_.desktop().set_foreground(game.handle());
        game.with_game([](sim::NorvaneGame& g) { g.set_screen(sim::Screen::essence); });
    }

    static std::map<std::string, std::string> statuses(const nlohmann::json& answer) {
        std::map<std::string, std::string> out;
        for (const auto& check : answer.at("checks")) {
            out[check.at("id")] = check.at("status");
        }
        return out;
    }
    static nlohmann::json check(const nlohmann::json& answer, const std::string& id) {
        for (const auto& one : answer.at("checks")) {
            if (one.at("id") == id) {
                return one;
            }
        }
        return nullptr;
    }

    ApiWorld& world_ = ApiWorld::get();
    test_support::HttpTestClient client_{server_->port()};
    static inline std::unique_ptr<server::HttpServer> server_;
};

const std::map<std::string, std::string> ALL_OK = {
    {"window", "ok"}, {"client_size", "ok"}, {"display_scaling", "ok"}, {"capture", "ok"},
    {"screen", "ok"}, {"templates", "ok"},   {"list_position", "ok"},   {"settings", "ok"},
};

TEST_F(PreflightApiTest, CleanGameOnTheEssenceScreenIsAllOk) {
    for (const char* target : {"/api/preflight", "/api/preflight?screen=essence"}) {
        const auto reply = client_.get(target, {{"Origin", kUiOrigin}});
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.header("Content-Type"), "application/json");
        const auto answer = reply.json();
        EXPECT_EQ(answer["screen"], "essence");
        EXPECT_EQ(answer["status"], "ok") << answer.dump(2);
        EXPECT_EQ(statuses(answer), ALL_OK);
        // The stats read are the selected essence's own, as the game's truth has them.
        const auto truth =
            world_.session.game().with_game([](sim::NorvaneGame& g) { return *g.selected_essence(); });
        const auto rows = check(answer, "templates")["details"]["rows"];
        for (std::size_t row = 0; row < 3; ++row) {
            if (truth.stats[row]) {
                EXPECT_EQ(rows[row]["best_stat"], *truth.stats[row]);
            } else {
                EXPECT_EQ(rows[row]["state"], "empty");
            }
        }
    }
}

TEST_F(PreflightApiTest, DeliveryScreenAskedWhileTheEssenceScreenIsOpen) {
    auto answer = client_.get("/api/preflight?screen=delivery").json();
    EXPECT_EQ(answer["screen"], "delivery");
    EXPECT_EQ(answer["status"], "fail");
    EXPECT_EQ(check(answer, "screen")["reason"], "wrong_screen");
    EXPECT_NE(check(answer, "screen")["fix"]["zh-CN"].get<std::string>().find("运送委托列表"),
              std::string::npos);

    world_.session.game().with_game([](sim::NorvaneGame& g) { g.set_screen(sim::Screen::delivery); });
    answer = client_.get("/api/preflight?screen=delivery").json();
    EXPECT_EQ(answer["status"], "ok") << answer.dump(2);
}

TEST_F(PreflightApiTest, FollowsTheGameWindowAsItGoesAndComesBack) {
    auto& game = world_.session.game();
    world_.desktop().lose_foreground();
    auto answer = client_.get("/api/preflight").json();
    EXPECT_EQ(answer["status"], "warn");
    EXPECT_EQ(check(answer, "window")["reason"], "behind");

    game.vanish();
    answer = client_.get("/api/preflight").json();
    EXPECT_EQ(answer["status"], "fail");
    EXPECT_EQ(check(answer, "window")["reason"], "not_found");
    EXPECT_TRUE(check(answer, "capture")["skipped"].get<bool>());

    game.reopen();
    answer = client_.get("/api/preflight").json();
    EXPECT_EQ(statuses(answer), ALL_OK) << answer.dump(2);
}

TEST_F(PreflightApiTest, BadScreenIsRefusedWithTheChoices) {
    const auto reply = client_.get("/api/preflight?screen=inventory");
    EXPECT_EQ(reply.status, 422);
    const auto detail = reply.json()["detail"];
    ASSERT_TRUE(detail.is_array());
    EXPECT_EQ(detail[0]["loc"], nlohmann::json::array({"query", "screen"}));
    EXPECT_EQ(detail[0]["input"], "inventory");
}

TEST_F(PreflightApiTest, AnotherSitesPageMayNotAsk) {
    const int captures_before = world_.desktop().capture_count();
    EXPECT_EQ(client_.get("/api/preflight", {{"Origin", "http://evil.example"}}).status, 403);
    EXPECT_EQ(client_.get("/api/preflight", {{"Sec-Fetch-Site", "cross-site"}}).status, 403);
    // Refused before the game window was looked at.
    EXPECT_EQ(world_.desktop().capture_count(), captures_before);
    EXPECT_EQ(client_.get("/api/preflight", {{"Origin", kDevOrigin}}).status, 200);
}

} // namespace
} // namespace gemsight::integration
