// The template profile endpoints on the real server: list, export, import (a table of bad archives,
// each refused with 400 and nothing written), activate and back, delete, and other sites' pages refused.
#include "api/profile_routes.hpp"
#include "archive/zip.hpp"
#include "http_test_client.hpp"
#include "profiles/profile_manifest.hpp"
#include "server/http_server.hpp"
#include "settings/user_setting_manager.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gemsight::integration {
namespace {

namespace fs = std::filesystem;
using test_support::HttpTestClient;

constexpr const char* kUiOrigin = "http://localhost:325";

std::string png_of(int width, int height, int seed) {
    cv::Mat image(height, width, CV_8UC1);
    cv::RNG generator(static_cast<std::uint64_t>(seed));
    generator.fill(image, cv::RNG::UNIFORM, 0, 256);
    std::vector<unsigned char> buffer;
    cv::imencode(".png", image, buffer);
    return {buffer.begin(), buffer.end()};
}

std::string manifest_text(const std::string& name, const std::vector<std::string>& templates) {
    profiles::ProfileManifest manifest{.name = name,
                                       .created_at = "2026-12-18T01:00:00Z",
                                       .client_width = 2560,
                                       .client_height = 1440,
                                       .screens = {profiles::ProfileScreen::essence}};
    for (const auto& file : templates) {
        manifest.templates.push_back({file, "calibration"});
    }
    return profiles::manifest_to_json_text(manifest);
}

std::string profile_zip(const std::string& name) {
    return archive::write_zip({{"profile.json", manifest_text(name, {"已锁定.png", "sec_crit.png"})},
                               {"已锁定.png", png_of(30, 30, 1)},
                               {"sec_crit.png", png_of(80, 22, 2)}});
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).generic_string()] =
            entry.is_directory()
                ? "<folder>"
                : std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

class ProfilesApi : public ::testing::Test {
protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() / ("gemsight-api-profiles-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
        store_ = std::make_shared<profiles::TemplateProfileStore>(root_);
        settings_ = std::make_shared<settings::UserSettingManager>(root_ / "config.json");
        server::Router api;
        api.include("", api::make_profile_routes({.store = [this] { return store_; },
                                                  .user_setting_manager = [this] { return settings_; }}));
        server::Router routes;
        routes.include("/api", api);
        server::ServerOptions options;
        options.cors_origins = {kUiOrigin};
        server_ = std::make_unique<server::HttpServer>(options, std::move(routes));
        server_->start();
        client_ = std::make_unique<HttpTestClient>(server_->port());
    }
    void TearDown() override {
        client_.reset();
        server_->stop();
        fs::remove_all(root_);
    }

    test_support::HttpReply import(std::string zip, const std::string& query = "") {
        return client_->post("/api/profiles/import" + query, std::move(zip),
                             {{"Content-Type", "application/zip"}, {"Origin", kUiOrigin}});
    }

    fs::path root_;
    std::shared_ptr<profiles::TemplateProfileStore> store_;
    std::shared_ptr<settings::UserSettingManager> settings_;
    std::unique_ptr<server::HttpServer> server_;
    std::unique_ptr<HttpTestClient> client_;
};

TEST_F(ProfilesApi, ImportListExportActivateAndDeleteAProfile) {
    EXPECT_EQ(client_->get("/api/profiles").json(),
              (nlohmann::json{{"active", nullptr}, {"profiles", nlohmann::json::array()}}));

    const auto imported = import(profile_zip("我的配置"));
    ASSERT_EQ(imported.status, 200) << imported.body;
    EXPECT_EQ(imported.json()["name"], "我的配置");
    EXPECT_EQ(imported.json()["client_width"], 2560);

    const auto listed = client_->get("/api/profiles").json();
    ASSERT_EQ(listed["profiles"].size(), 1U);
    EXPECT_EQ(listed["profiles"][0]["name"], "我的配置");
    EXPECT_EQ(listed["profiles"][0]["active"], false);
    EXPECT_EQ(listed["profiles"][0]["templates"].size(), 2U);

    // Percent-encoded UTF-8 in the path; the zip reads back entry for entry.
    const std::string encoded = "%E6%88%91%E7%9A%84%E9%85%8D%E7%BD%AE";
    const auto exported = client_->get("/api/profiles/" + encoded + "/export");
    ASSERT_EQ(exported.status, 200) << exported.body;
    EXPECT_EQ(exported.header("Content-Type"), "application/zip");
    EXPECT_NE(exported.header("Content-Disposition")->find("filename*=UTF-8''" + encoded + ".zip"),
              std::string::npos);
    const auto entries = archive::read_zip(exported.body, {10, 1U << 20, 1U << 22});
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[1].data, png_of(30, 30, 1));

    const auto activated =
        client_->post("/api/profiles/" + encoded + "/activate", "", {{"Origin", kUiOrigin}});
    ASSERT_EQ(activated.status, 200) << activated.body;
    EXPECT_EQ(activated.json()["active"], "我的配置");
    EXPECT_EQ(activated.json()["profiles"][0]["active"], true);
    EXPECT_EQ(settings_->get_user_setting().template_profile, "我的配置");

    const auto shipped = client_->post("/api/profiles/deactivate", "", {{"Origin", kUiOrigin}});
    ASSERT_EQ(shipped.status, 200);
    EXPECT_EQ(shipped.json()["active"], nullptr);
    EXPECT_FALSE(settings_->get_user_setting().template_profile);

    // Deleting the active profile goes back to the shipped templates.
    ASSERT_EQ(client_->post("/api/profiles/" + encoded + "/activate", "", {{"Origin", kUiOrigin}}).status,
              200);
    const auto deleted = client_->request("DELETE", "/api/profiles/" + encoded, {}, {{"Origin", kUiOrigin}});
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_EQ(deleted.json(), (nlohmann::json{{"active", nullptr}, {"profiles", nlohmann::json::array()}}));
    EXPECT_FALSE(settings_->get_user_setting().template_profile);
    EXPECT_FALSE(fs::exists(root_ / "profiles" / fs::path(u8"我的配置")));
}

TEST_F(ProfilesApi, MissingAndUnsafeNamesAnswer404And400) {
    const struct {
        const char* method;
        std::string target;
        int status;
    } cases[] = {
        {"GET", "/api/profiles/nobody/export", 404}, {"POST", "/api/profiles/nobody/activate", 404},
        {"DELETE", "/api/profiles/nobody", 404},     {"GET", "/api/profiles/..%2F..%2Fsecret/export", 400},
        {"POST", "/api/profiles/CON/activate", 400}, {"DELETE", "/api/profiles/..", 400},
        {"DELETE", "/api/profiles/a%5Cb", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto reply = client_->request(c.method, c.target, {}, {{"Origin", kUiOrigin}});
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_TRUE(reply.json().contains("detail")) << reply.body;
    }
    EXPECT_FALSE(settings_->get_user_setting().template_profile);
}

// Every refusal is a 400 naming the fault, and the root (profiles and config.json) stays as it was.
TEST_F(ProfilesApi, ImportRefusesBadArchivesWith400AndWritesNothing) {
    ASSERT_EQ(import(profile_zip("kept")).status, 200);
    const auto with_entry = [](const std::string& name, const std::string& data) {
        return archive::write_zip({{"profile.json", manifest_text("new", {"已锁定.png"})},
                                   {"已锁定.png", png_of(30, 30, 1)},
                                   {name, data}});
    };
    const struct {
        const char* what;
        std::string body;
        std::string query;
        const char* detail;
    } cases[] = {
        {"an empty body", "", "", "not a usable profile archive"},
        {"not a zip", "hello", "", "not a usable profile archive"},
        {"a path out of the folder", with_entry("../evil.png", png_of(4, 4, 1)), "", "in a folder"},
        {"an absolute path", with_entry("/tmp/evil.png", png_of(4, 4, 1)), "", "in a folder"},
        {"a drive letter", with_entry("C:evil.png", png_of(4, 4, 1)), "", "holds ':'"},
        {"a reserved name", with_entry("aux.png", png_of(4, 4, 1)), "", "reserved Windows device name"},
        {"a script", with_entry("run.sh", "#!/bin/sh\n"), "", "neither profile.json"},
        {"a fake PNG", with_entry("fake.png", "not a png at all, padded to thirty bytes"), "", "not a PNG"},
        {"an oversized image", with_entry("big.png", png_of(2400, 8, 1)), "", "larger than"},
        {"no profile.json", archive::write_zip({{"已锁定.png", png_of(30, 30, 1)}}), "", "no profile.json"},
        {"a broken profile.json",
         archive::write_zip({{"profile.json", "{\"version\": 1}"}, {"已锁定.png", png_of(30, 30, 1)}}), "",
         "'name' is missing"},
        {"an existing profile", profile_zip("kept"), "", "already exists"},
        {"a bad replace flag", profile_zip("kept"), "?replace=yes", "replace must be true or false"},
    };
    const auto before = snapshot(root_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = import(c.body, c.query);
        EXPECT_EQ(reply.status, 400) << reply.body;
        EXPECT_NE(reply.json().value("detail", "").find(c.detail), std::string::npos) << reply.body;
        EXPECT_EQ(snapshot(root_), before);
    }
    EXPECT_EQ(import(profile_zip("kept"), "?replace=true").status, 200);
}

TEST_F(ProfilesApi, OtherSitesPagesAreRefused) {
    ASSERT_EQ(import(profile_zip("mine")).status, 200);
    const test_support::HeaderList foreign{{"Origin", "https://evil.example"}};
    EXPECT_EQ(client_->get("/api/profiles", foreign).status, 403);
    EXPECT_EQ(client_->get("/api/profiles/mine/export", foreign).status, 403);
    EXPECT_EQ(client_->post("/api/profiles/import", profile_zip("other"), foreign).status, 403);
    EXPECT_EQ(client_->post("/api/profiles/mine/activate", "", foreign).status, 403);
    EXPECT_EQ(client_->request("DELETE", "/api/profiles/mine", {}, foreign).status, 403);
    EXPECT_TRUE(store_->exists("mine"));
    EXPECT_FALSE(store_->exists("other"));
    EXPECT_FALSE(settings_->get_user_setting().template_profile);
}

} // namespace
} // namespace gemsight::integration
