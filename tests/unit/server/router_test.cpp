#include "server/router.hpp"

#include "server/websocket.hpp"

#include <gtest/gtest.h>

namespace gemsight::server {
namespace {

Handler answer(std::string text) {
    return [text](const Request&) { return Response::text(text); };
}

Router sample_router() {
    Router statics;
    statics.get("/weapons", answer("weapons"));
    statics.get("/weapons/{weapon_id}", answer("weapon"));
    statics.get("/weapons/{weapon_id}/stats/{stat_id}", answer("stat"));
    Router system;
    system.get("/version", answer("version"));
    system.post("/exit", answer("exit"));
    Router api;
    api.include("/static", statics);
    api.include("", system);
    Router root;
    root.include("/api/", api);
    Router ws;
    ws.websocket("/logs", std::make_shared<WebSocketRegistry>());
    root.include("/ws", ws);
    return root;
}

TEST(Router, MatchesPatternsWithDecodedParameters) {
    const Router router = sample_router();
    struct Case {
        const char* path;
        const char* answer;
        std::map<std::string, std::string> params;
    };
    const Case cases[] = {
        {"/api/version", "version", {}},
        {"/api/static/weapons", "weapons", {}},
        {"/api/static/weapons/w%E5%89%91", "weapon", {{"weapon_id", "w剑"}}},
        {"/api/static/weapons/a%2Fb",
         "weapon",
         {{"weapon_id", "a/b"}}}, // an encoded slash stays in one parameter
        {"/api/static/weapons/w1/stats/s2", "stat", {{"weapon_id", "w1"}, {"stat_id", "s2"}}},
    };
    for (const auto& c : cases) {
        const RouteMatch match = router.match(Method::GET, c.path);
        ASSERT_EQ(match.kind, RouteMatch::Kind::found) << c.path;
        EXPECT_EQ(match.route->handler(Request{}).body, c.answer) << c.path;
        EXPECT_EQ(match.params, c.params) << c.path;
    }
}

TEST(Router, UnknownPathsAndWrongMethods) {
    const Router router = sample_router();
    for (const char* path : {"/api/versions", "/api/version/", "/api/static/weapons/", "/api", "/", "",
                             "/api/static/weapons/%zz", "/api/static/weapons/w1/stats"}) {
        EXPECT_EQ(router.match(Method::GET, path).kind, RouteMatch::Kind::not_found) << path;
    }
    const RouteMatch wrong = router.match(Method::GET, "/api/exit");
    EXPECT_EQ(wrong.kind, RouteMatch::Kind::method_not_allowed);
    EXPECT_EQ(wrong.allowed_methods, std::vector<Method>{Method::POST});
    // HEAD is served by the GET route.
    EXPECT_EQ(router.match(Method::HEAD, "/api/version").kind, RouteMatch::Kind::found);
}

TEST(Router, FirstMatchingRouteWinsAndWebSocketsAreSeparate) {
    Router router;
    router.get("/items/special", answer("special"));
    router.get("/items/{id}", answer("generic"));
    router.websocket("/ws/logs", std::make_shared<WebSocketRegistry>());
    EXPECT_EQ(router.match(Method::GET, "/items/special").route->handler(Request{}).body, "special");
    EXPECT_EQ(router.match(Method::GET, "/items/other").route->handler(Request{}).body, "generic");
    EXPECT_NE(router.match_websocket("/ws/logs").route, nullptr);
    EXPECT_EQ(router.match_websocket("/items/special").route, nullptr);
    EXPECT_EQ(router.match(Method::GET, "/ws/logs").kind, RouteMatch::Kind::not_found);
    EXPECT_TRUE(router.has_path("/ws/logs"));
    EXPECT_EQ(sample_router().match_websocket("/ws/logs").route->pattern, "/ws/logs");
}

TEST(PercentDecoding, QueryAndEscapes) {
    EXPECT_EQ(percent_decode("a%20b+c"), "a b+c");
    EXPECT_EQ(percent_decode("a%20b+c", true), "a b c");
    EXPECT_EQ(percent_decode("%"), std::nullopt);
    EXPECT_EQ(percent_decode("%4"), std::nullopt);
    EXPECT_EQ(percent_decode("%g1"), std::nullopt);
    const auto query = parse_query("a=1&b=x%20y&a=2&flag&&c=%zz");
    EXPECT_EQ(query, (std::map<std::string, std::string>{{"a", "1"}, {"b", "x y"}, {"flag", ""}}));
}

TEST(Router, GroupRootRouteIsThePrefixItself) {
    Router settings;
    settings.get("", [](const Request&) { return Response::json("get"); });
    settings.post("", [](const Request&) { return Response::json("post"); });
    Router api;
    api.include("/config", settings);
    Router root;
    root.include("/api", api);
    EXPECT_EQ(root.match(Method::GET, "/api/config").kind, RouteMatch::Kind::found);
    EXPECT_EQ(root.match(Method::POST, "/api/config").kind, RouteMatch::Kind::found);
    EXPECT_EQ(root.match(Method::GET, "/api/config/").kind, RouteMatch::Kind::not_found);
}

} // namespace
} // namespace gemsight::server
