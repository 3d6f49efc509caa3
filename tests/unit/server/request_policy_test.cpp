#include "server/request_policy.hpp"

#include <gtest/gtest.h>

namespace gemsight::server {
namespace {

RequestPolicy ui_policy() {
    return RequestPolicy({"http://localhost:325", "http://localhost:5173/"},
                         {"localhost", "127.0.0.1", "[::1]"});
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

Request make_request(Method method, HeaderList headers) {
    Request request;
    request.method = method;
    for (auto& [name, value] : headers) {
        request.headers.add(name, value);
    }
    return request;
}

TEST(OriginOf, ReducesUrlsToSerialisedOrigins) {
    EXPECT_EQ(origin_of("http://LOCALHOST:5173/some/page?x#y"), "http://localhost:5173");
    EXPECT_EQ(origin_of("http://localhost:80/"), "http://localhost");
    EXPECT_EQ(origin_of("https://[::1]:443"), "https://[::1]");
    EXPECT_EQ(origin_of("localhost:325"), std::nullopt);
    EXPECT_EQ(origin_of("http://user@evil:1"), std::nullopt);
    EXPECT_EQ(origin_of("http://:80"), std::nullopt);
}

TEST(RequestPolicy, HostHeaderMustNameLoopback) {
    const RequestPolicy policy = ui_policy();
    struct Case {
        std::optional<std::string_view> host;
        bool allowed;
    };
    const Case cases[] = {
        {"localhost", true},
        {"localhost:325", true},
        {"LOCALHOST:325", true},
        {"127.0.0.1:40000", true},
        {"[::1]", true},
        {"[::1]:325", true},
        {std::nullopt, false},
        {"", false},
        {"evil.example", false},
        {"evil.example:325", false},
        {"localhost.evil.com", false},
        {"127.0.0.2", false},
        {"localhost:abc", false},
        {"localhost:", false},
        {"[::1", false},
        {"0.0.0.0:325", false},
        {"localhost.", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(policy.host_allowed(c.host), c.allowed) << c.host.value_or("<none>");
    }
}

TEST(RequestPolicy, ForeignOriginsMayOnlyRead) {
    const RequestPolicy policy = ui_policy();
    struct Case {
        Method method;
        std::optional<std::string> origin;
        bool upgrade;
        int status; // 0: served
    };
    const Case cases[] = {
        {Method::POST, std::nullopt, false, 0},
        {Method::POST, "http://localhost:325", false, 0},
        {Method::POST, "http://localhost:5173", false, 0},
        {Method::POST, "http://evil.example", false, 403},
        {Method::POST, "null", false, 403},
        {Method::POST, "http://localhost:3250", false, 403},
        {Method::PUT, "http://evil.example", false, 403},
        {Method::PATCH, "http://evil.example", false, 403},
        {Method::DELETE, "http://evil.example", false, 403},
        {Method::GET, "http://evil.example", false, 0},
        {Method::GET, "http://evil.example", true, 403},
        {Method::GET, "http://localhost:5173", true, 0},
        {Method::GET, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        HeaderList headers{{"Host", "localhost:325"}};
        if (c.origin) {
            headers.emplace_back("Origin", *c.origin);
        }
        const auto refusal = policy.refusal(make_request(c.method, headers), c.upgrade);
        EXPECT_EQ(refusal ? refusal->status : 0, c.status)
            << to_string(c.method) << " " << c.origin.value_or("");
        if (refusal) {
            EXPECT_EQ(refusal->content_type, "text/plain; charset=utf-8");
        }
    }
    EXPECT_EQ(policy.refusal(make_request(Method::GET, {{"Host", "evil.example"}}), false)->status, 403);
}

// The page opened at the server's own address (http://127.0.0.1:{port}, or at api_host) sends its own
// origin; it matches the Host it sent, which the host check has already accepted.
TEST(RequestPolicy, OwnPageMayChangeStateWhateverAddressItWasOpenedAt) {
    const RequestPolicy policy = ui_policy();
    struct Case {
        std::string host;
        std::string origin;
        bool upgrade;
        int status; // 0: served
    };
    const Case cases[] = {
        {"127.0.0.1:8000", "http://127.0.0.1:8000", false, 0},
        {"127.0.0.1:8000", "http://127.0.0.1:8000", true, 0},
        {"LocalHost:8000", "http://localhost:8000", false, 0},
        {"[::1]:8000", "http://[::1]:8000", true, 0},
        {"localhost", "http://localhost", false, 0},
        {"localhost:80", "http://localhost", false, 0},
        // Another port, host, scheme or a non-serialised form is not the same origin.
        {"127.0.0.1:8000", "http://127.0.0.1:8001", false, 403},
        {"127.0.0.1:8000", "http://localhost:8000", false, 403},
        {"127.0.0.1:8000", "https://127.0.0.1:8000", false, 403},
        {"127.0.0.1:8000", "http://127.0.0.1:8000/", false, 403},
        {"127.0.0.1:8000", "http://127.0.0.1", true, 403},
        // A foreign Host is refused before the origin is looked at, even when both agree.
        {"evil.example:8000", "http://evil.example:8000", false, 403},
    };
    for (const auto& c : cases) {
        const auto refusal =
            policy.refusal(make_request(Method::POST, {{"Host", c.host}, {"Origin", c.origin}}), c.upgrade);
        EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.host << " " << c.origin;
    }
    EXPECT_FALSE(RequestPolicy::is_same_origin("http://127.0.0.1:8000", std::nullopt));
    EXPECT_FALSE(RequestPolicy::is_same_origin("http://127.0.0.1:8000", "127.0.0.1:8000/x"));
}

TEST(RequestPolicy, CorsHeadersAndPreflight) {
    const RequestPolicy policy = ui_policy();
    Response answer = Response::json(nullptr);
    policy.apply_cors(make_request(Method::GET, {{"Origin", "http://localhost:5173"}}), answer);
    EXPECT_EQ(answer.headers.get("Access-Control-Allow-Origin"), "http://localhost:5173");
    EXPECT_EQ(answer.headers.get("Access-Control-Allow-Credentials"), "true");
    EXPECT_EQ(answer.headers.get("Vary"), "Origin");

    for (const char* origin : {"http://evil.example", "http://localhost:5173/", "null"}) {
        Response other = Response::json(nullptr);
        policy.apply_cors(make_request(Method::GET, {{"Origin", origin}}), other);
        EXPECT_TRUE(other.headers.entries().empty()) << origin;
    }

    const auto preflight = policy.preflight(
        make_request(Method::OPTIONS, {{"Origin", "http://localhost:325"},
                                       {"Access-Control-Request-Method", "DELETE"},
                                       {"Access-Control-Request-Headers", "content-type, x-custom"}}));
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 200);
    EXPECT_EQ(preflight->headers.get("Access-Control-Allow-Origin"), "http://localhost:325");
    EXPECT_EQ(preflight->headers.get("Access-Control-Allow-Headers"), "content-type, x-custom");
    EXPECT_EQ(preflight->headers.get("Access-Control-Allow-Credentials"), "true");

    const auto foreign = policy.preflight(make_request(
        Method::OPTIONS, {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}}));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 400);
    EXPECT_FALSE(foreign->headers.contains("Access-Control-Allow-Origin"));
    // A plain OPTIONS is no preflight and goes to routing.
    EXPECT_FALSE(policy.preflight(make_request(Method::OPTIONS, {{"Origin", "http://localhost:325"}})));
}

} // namespace
} // namespace gemsight::server
