// What a web page in the player's browser can and cannot make the local API do, against a server set
// up as the program sets it up (UI origins, loopback hosts) with the settings and log-stream routes:
// every request a hostile page can make is made here with the headers a browser would send.
#include "api/settings_routes.hpp"
#include "api/stream_routes.hpp"
#include "http_test_client.hpp"
#include "server/http_server.hpp"
#include "services/log_service.hpp"
#include "settings/user_setting_manager.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gemsight::integration {
namespace {

namespace fs = std::filesystem;
using test_support::HeaderList;
using test_support::WebSocketTestClient;

class LocalApiSecurity : public ::testing::Test {
protected:
    fs::path dir_ = fs::temp_directory_path() / ("gemsight-security-" + std::to_string(::getpid()));
    std::shared_ptr<settings::UserSettingManager> manager_;
    std::shared_ptr<services::LogService> log_service_ = std::make_shared<services::LogService>();
    std::unique_ptr<server::HttpServer> server_;

    void SetUp() override {
        fs::create_directories(dir_);
        manager_ = std::make_shared<settings::UserSettingManager>(dir_ / "config.json");
        manager_->load_user_setting();
        server::Router api;
        api.include("/config",
                    api::make_settings_routes({.user_setting_manager = [this] { return manager_; }}));
        server::Router routes;
        routes.include("/api", api);
        routes.include("/ws", api::make_stream_routes({.log_service = [this] { return log_service_; }}));
        server::ServerOptions options;
        // As the program configures it: its own page on the bound port, and the development server.
        options.cors_origins = {"http://localhost:0", "http://localhost:5173"};
        server_ = std::make_unique<server::HttpServer>(options, std::move(routes));
        server_->start();
    }
    void TearDown() override {
        server_->stop();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    [[nodiscard]] std::string own_origin() const {
        return "http://localhost:" + std::to_string(server_->port());
    }
    [[nodiscard]] std::string file_text() const {
        std::ifstream in(dir_ / "config.json");
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(LocalApiSecurity, ForeignPagesCannotChangeSettingsInAnyWayABrowserLetsThemTry) {
    const std::string before = file_text();
    const std::string body = R"({"version": 3, "treasure_action": "deprecate"})";
    struct Case {
        const char* what;
        HeaderList headers;
    };
    const Case cases[] = {
        {"form post (text/plain, no preflight)",
         {{"Origin", "http://evil.example"}, {"Content-Type", "text/plain"}}},
        {"fetch with JSON", {{"Origin", "http://evil.example"}, {"Content-Type", "application/json"}}},
        {"sandboxed frame or data: URL (Origin null)", {{"Origin", "null"}, {"Content-Type", "text/plain"}}},
        {"lookalike of the UI origin", {{"Origin", "http://localhost.evil.example:5173"}}},
        {"UI origin with a path (not what browsers send)", {{"Origin", "http://localhost:5173/x"}}},
        {"DNS rebinding: the page's own name as Host",
         {{"Host", "evil.example:" + std::to_string(server_->port())},
          {"Origin", "http://evil.example:" + std::to_string(server_->port())}}},
    };
    for (const auto& c : cases) {
        const auto reply =
            test_support::http_request(server_->port(), "POST", "/api/config", body, c.headers);
        EXPECT_EQ(reply.status, 403) << c.what;
        EXPECT_FALSE(reply.header("Access-Control-Allow-Origin")) << c.what;
    }
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(manager_->get_user_setting().treasure_action, settings::UserSetting{}.treasure_action);
}

TEST_F(LocalApiSecurity, ForeignPagesCannotReadAnswersOrPassAPreflight) {
    const auto read = test_support::http_request(server_->port(), "GET", "/api/config", {},
                                                 {{"Origin", "http://evil.example"}});
    EXPECT_EQ(read.status, 200); // the browser sends it, but without the header the page sees nothing
    EXPECT_FALSE(read.header("Access-Control-Allow-Origin"));
    const auto preflight = test_support::http_request(
        server_->port(), "OPTIONS", "/api/config", {},
        {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 400);
    EXPECT_FALSE(preflight.header("Access-Control-Allow-Origin"));
    const auto rebound =
        test_support::http_request(server_->port(), "GET", "/api/config", {}, {{"Host", "evil.example"}});
    EXPECT_EQ(rebound.status, 403);
}

TEST_F(LocalApiSecurity, ForeignPagesCannotOpenTheLogStream) {
    for (const HeaderList& headers : std::vector<HeaderList>{
             {{"Origin", "http://evil.example"}},
             {{"Origin", "null"}},
             {{"Host", "evil.example"}, {"Origin", "http://evil.example"}},
         }) {
        try {
            WebSocketTestClient client(server_->port(), "/ws/logs", headers);
            ADD_FAILURE() << "upgrade accepted for " << headers[0].second;
        } catch (const test_support::UpgradeRefused& e) {
            EXPECT_EQ(e.status(), 403);
        }
    }
}

TEST_F(LocalApiSecurity, TheUiAndLocalProcessesAreServed) {
    const std::string body = R"({"version": 3, "treasure_action": "keep"})";
    // The UI served by this server, the development server, and a local process (no Origin, as the
    // hotkey client sends).
    for (const HeaderList& headers : std::vector<HeaderList>{
             {{"Origin", own_origin()}, {"Host", "localhost:" + std::to_string(server_->port())}},
             {{"Origin", "http://localhost:5173"}},
             {},
         }) {
        const auto reply = test_support::http_request(server_->port(), "POST", "/api/config", body, headers);
        EXPECT_EQ(reply.status, 200) << (headers.empty() ? "no Origin" : headers[0].second);
        WebSocketTestClient stream(server_->port(), "/ws/logs", headers);
    }
    EXPECT_EQ(manager_->get_user_setting().treasure_action, settings::Action::KEEP);
}

} // namespace
} // namespace gemsight::integration
