#include "server/http_client.hpp"

#include <gtest/gtest.h>

namespace gemsight::server {
namespace {

TEST(ParseHttpUrl, SplitsHostPortAndTarget) {
    struct Case {
        std::string url;
        std::string host;
        std::uint16_t port;
        std::string target;
    };
    const Case cases[] = {
        {"http://localhost:325/api/exit", "localhost", 325, "/api/exit"},
        {"HTTP://127.0.0.1/api", "127.0.0.1", 80, "/api"},
        {"http://[::1]:8080/api/x?a=1#frag", "::1", 8080, "/api/x?a=1"},
        {"http://example.test", "example.test", 80, "/"},
        {"http://example.test?q=1", "example.test", 80, "/?q=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpUrl url = parse_http_url(c.url);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.target, c.target);
    }
}

TEST(ParseHttpUrl, RefusesWhatItCannotCall) {
    for (const char* url : {"https://localhost/api", "localhost:325/api", "http://:325/api", "http://host:0/",
                            "http://host:65536/", "http://host:12ab/", "http://[::1/api", "http://[::1]x/"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW((void)parse_http_url(url), HttpClientError);
    }
}

TEST(HttpClient, AClosedClientSendsNothing) {
    HttpClient client(std::chrono::milliseconds(100));
    client.close();
    EXPECT_TRUE(client.is_closed());
    try {
        (void)client.post_json("http://127.0.0.1:1/api", std::nullopt);
        FAIL() << "a closed client must not send";
    } catch (const HttpClientError& e) {
        EXPECT_STREQ(e.what(), "the client has been closed");
    }
}

} // namespace
} // namespace gemsight::server
