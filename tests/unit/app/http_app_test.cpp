// The HTTP application's options: which origins are the UI's.
#include "app/http_app.hpp"

#include "server/request_policy.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gemsight::app {
namespace {

// A POST to the settings as a browser page on `origin` would send it.
server::Request page_post(const std::string& origin) {
    server::Request request;
    request.method = server::Method::POST;
    request.method_text = "POST";
    request.target = "/api/config";
    request.raw_path = request.target;
    request.path = request.target;
    request.headers.add("Host", "localhost:325");
    request.headers.add("Origin", origin);
    return request;
}

// GEMSIGHT_DEV_URL's origin (by default localhost:3000, where many local development servers listen)
// is the UI only in development mode; otherwise a page there is as foreign as any other.
TEST(UiOrigins, TheDevelopmentServerIsTrustedOnlyInDevelopmentMode) {
    config::ServerConfig config;
    for (const bool dev_mode : {false, true}) {
        config.dev_mode = dev_mode;
        const server::ServerOptions options = server_options_for(config, "/nonexistent");
        const server::RequestPolicy policy(options.cors_origins, options.allowed_hosts);
        EXPECT_TRUE(policy.is_ui_origin("http://localhost:325")) << dev_mode;
        EXPECT_FALSE(policy.refusal(page_post("http://localhost:325"), false)) << dev_mode;
        EXPECT_EQ(policy.is_ui_origin("http://localhost:3000"), dev_mode);
        const auto refused = policy.refusal(page_post("http://localhost:3000"), false);
        EXPECT_EQ(refused.has_value(), !dev_mode);
        if (refused) {
            EXPECT_EQ(refused->status, 403);
        }
        EXPECT_EQ(ui_origins_for(config).size(), dev_mode ? 2u : 1u);
    }
}

} // namespace
} // namespace gemsight::app
