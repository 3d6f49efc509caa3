// The real gemsight binary, headless: every API endpoint answers, and without a game window the
// automation requests end in the guards' 404s.
#include "e2e/gemsight_process.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace gemsight::e2e {
namespace {
namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HeadlessApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        process_ = std::make_unique<GemsightProcess>(LaunchOptions{
            .executable = root_.executable(),
            .working_dir = root_.dir(),
            .environment = {{"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"GEMSIGHT_API_PORT", "0"},
                            {"GEMSIGHT_LOG_LEVEL", "INFO"}},
        });
        const auto port = process_->wait_for_port();
        ASSERT_TRUE(port.has_value()) << process_->output();
        port_ = *port;
    }
    void TearDown() override {
        if (port_ != 0) {
            EXPECT_EQ(http_request(port_, "POST", "/api/exit").status, 200);
            const auto code = process_->wait_exit();
            ASSERT_TRUE(code.has_value()) << process_->output();
            EXPECT_EQ(*code, 0) << process_->output();
        }
    }

    PrivateRoot root_;
    std::unique_ptr<GemsightProcess> process_;
    std::uint16_t port_ = 0;
};

TEST_F(HeadlessApiTest, ReadEndpointsAnswerTheirShapes) {
    struct Case {
        std::string target;
        std::string body_start;
    };
    for (const auto& [target, body_start] : std::vector<Case>{
             {"/api/config", "{\"version\":3,"},
             {"/api/weapon_essence_counts", "{\"counts\":{}}"},
             {"/api/scanning_status", "{\"is_running\":false}"},
             {"/api/static/weapons", "{\"weapons\":[{\"id\":"},
             {"/api/static/weapons?weapon_type_id=grp_sword", "{\"weapons\":[{\"id\":\"wpn_sword_"},
             {"/api/static/weapons/wpn_sword_01", "{\"id\":\"wpn_sword_01\","},
             {"/api/static/weapon_types", "{\"weaponTypes\":[{\"id\":\"grp_sword\","},
             {"/api/static/rarity_colors", "{\"colors\":{\"1\":"},
             {"/api/static/essences", "{\"items\":[{\"id\":"},
             {"/api/static/essences/attr_vigor", "{\"id\":\"attr_vigor\","},
             // No game window here: the first check fails and says so.
             {"/api/preflight", "{\"screen\":\"essence\",\"status\":\"fail\""},
             {"/api/preflight?screen=delivery", "{\"screen\":\"delivery\",\"status\":\"fail\""},
         }) {
        const HttpReply reply = http_request(port_, "GET", target);
        EXPECT_EQ(reply.status, 200) << target;
        EXPECT_EQ(reply.body.rfind(body_start, 0), 0U) << target << ": " << reply.body;
    }
    EXPECT_EQ(http_request(port_, "GET", "/api/static/weapons/none").body,
              "{\"detail\":\"Weapon not found\"}");
    EXPECT_EQ(http_request(port_, "GET", "/api/static/essences/none").body,
              "{\"detail\":\"Stat not found\"}");
}

TEST_F(HeadlessApiTest, SettingsUpdateAndItsRefusals) {
    const fs::path config = root_.dir() / "config.json";
    const HttpReply updated =
        http_send(port_, "POST", "/api/config", {.body = R"({"auto_page_flip": false})"});
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_NE(updated.body.find("\"auto_page_flip\":false"), std::string::npos);
    const std::string written = file_text(config);
    EXPECT_NE(written.find("\"auto_page_flip\": false"), std::string::npos) << written;

    const HttpReply mismatch = http_send(port_, "POST", "/api/config", {.body = R"({"version": 2})"});
    EXPECT_EQ(mismatch.status, 400);
    EXPECT_EQ(mismatch.body, R"({"detail":"Config version mismatch: expected 3, got 2"})");
    const HttpReply invalid = http_send(port_, "POST", "/api/config", {.body = R"({"trash_action": 5})"});
    EXPECT_EQ(invalid.status, 422);
    EXPECT_NE(invalid.body.find(R"("loc":["body","trash_action"])"), std::string::npos) << invalid.body;
    EXPECT_EQ(file_text(config), written);
}

TEST_F(HeadlessApiTest, AutomationWithoutAGameWindowEndsInTheGuards) {
    const std::string not_active_start =
        "{\"detail\":\"Target window not active. Tried titles: Norvane, Gemsight";
    const std::string not_active_end = " 前台窗口不是Norvane或 WebView，无法执行操作。\"}";
    const std::string not_found =
        "{\"detail\":\"Target window not found. Tried titles: Norvane 未检测到Norvane窗口，无法执行操作。\"}";
    const std::string own_origin = "http://localhost:" + std::to_string(port_);
    for (const auto& [target, body] : std::vector<std::pair<std::string, std::string>>{
             {"/api/recognize_once", ""},
             {"/api/start_scanning", ""},
             {"/api/toggle_scanning", R"({"task_type": "essence"})"},
             {"/api/toggle_scanning", R"({"task_type": "delivery_claim"})"}}) {
        // No window is in front on a headless desktop.
        const HttpReply plain = http_send(port_, "POST", target, {.body = body});
        EXPECT_EQ(plain.status, 404) << target;
        EXPECT_EQ(plain.body.rfind(not_active_start, 0), 0U) << plain.body;
        EXPECT_TRUE(plain.body.ends_with(not_active_end)) << plain.body;
        // The front end's page counts as the UI in front when there is no UI window; then the
        // missing game window answers.
        const HttpReply from_page =
            http_send(port_, "POST", target, {.body = body, .headers = {{"Origin", own_origin}}});
        EXPECT_EQ(from_page.status, 404) << target;
        EXPECT_EQ(from_page.body, not_found) << target;
    }
    // A foreign page is refused before any guard.
    EXPECT_EQ(
        http_send(port_, "POST", "/api/start_scanning", {.headers = {{"Origin", "http://evil.example"}}})
            .status,
        403);
    EXPECT_EQ(http_request(port_, "GET", "/api/scanning_status").body, "{\"is_running\":false}");
    EXPECT_TRUE(process_->wait_for_line(std::regex("\\[ERROR\\].*未检测到Norvane窗口，无法执行操作。")))
        << process_->output();
}

} // namespace
} // namespace gemsight::e2e
