// POST /api/diagnostics and /api/open_diagnostics_folder through the real server and the process's
// providers, over the simulated game on the fake desktop the providers use.
#include "api/diagnostics_routes.hpp"

#include "api_test_fixture.hpp"
#include "archive/zip.hpp"
#include "diagnostics/diagnostics_folder.hpp"
#include "wiring/diagnostics_providers.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gemsight::integration {
namespace {

namespace fs = std::filesystem;

class DiagnosticsApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ApiWorld::get();
        fs::remove_all(folder_dir());
        folder_ = std::make_shared<diagnostics::DiagnosticsFolder>(folder_dir());
        server::Router api_tree;
        api_tree.include(
            "",
            api::make_diagnostics_routes({
                .save_bundle = [] { return diagnostics::save_bundle(wiring::get_bundle_inputs(), *folder_); },
                .diagnostics_dir = [] { return folder_->directory(); },
                .open_folder =
                    [](const fs::path& path) {
                        const std::lock_guard lock(opened_mutex_);
                        opened_.push_back(path);
                    },
            }));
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
        std::error_code ignored;
        fs::remove_all(folder_dir(), ignored);
    }
    void TearDown() override {
        auto& game = world_.session.game();
        if (!game.present()) {
            game.reopen();
        }
        world_.desktop().set_foreground(game.handle());
    }

    static fs::path folder_dir() {
        return fs::temp_directory_path() / ("gemsight-api-diagnostics-" + std::to_string(::getpid()));
    }
    static std::map<std::string, std::string> read_bundle(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::map<std::string, std::string> files;
        for (auto& entry : archive::read_zip(
                 bytes, {.max_entries = 1000, .max_entry_bytes = 64 << 20, .max_total_bytes = 256 << 20})) {
            files.emplace(entry.name, std::move(entry.data));
        }
        return files;
    }
    static std::size_t bundles_written() {
        std::error_code ignored;
        std::size_t count = 0;
        for (fs::directory_iterator it(folder_dir(), ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            count += diagnostics::is_bundle_file_name(it->path().filename().string()) ? 1 : 0;
        }
        return count;
    }

    ApiWorld& world_ = ApiWorld::get();
    test_support::HttpTestClient client_{server_->port()};
    static inline std::unique_ptr<server::HttpServer> server_;
    static inline std::shared_ptr<diagnostics::DiagnosticsFolder> folder_;
    static inline std::mutex opened_mutex_;
    static inline std::vector<fs::path> opened_;
};

TEST_F(DiagnosticsApiTest, ABundleHoldsTheGameAsItIsAndListsItsFiles) {
    const auto reply = client_.post("/api/diagnostics", {}, {{"Origin", kUiOrigin}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto answer = reply.json();
    EXPECT_TRUE(diagnostics::is_bundle_file_name(answer["name"].get<std::string>())) << answer.dump();
    const fs::path path = folder_dir() / answer["name"].get<std::string>();
    EXPECT_EQ(fs::path(answer["path"].get<std::string>()), path);
    const auto files = read_bundle(path);
    std::vector<std::string> listed = answer["files"];
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "README.txt");
    EXPECT_EQ(listed.size(), files.size());
    for (const auto& name : listed) {
        EXPECT_EQ(files.count(name), 1U) << name;
    }
    for (const char* name :
         {"about.json", "system.json", "settings/config.json", "settings/process.json", "preflight.json",
          "game/capture.png", "game/layout_overlay.png", "game/selected_essence.json"}) {
        EXPECT_EQ(files.count(name), 1U) << name << "\n" << files.at("README.txt");
    }
    // The capture is the game window's client area; the reading is the selected essence's truth.
    const std::string& png = files.at("game/capture.png");
    const cv::Mat capture = cv::imdecode(std::vector<std::uint8_t>(png.begin(), png.end()), cv::IMREAD_COLOR);
    const auto client = world_.desktop().get_client_rect(world_.session.game().handle());
    EXPECT_EQ(capture.cols, client.right - client.left);
    EXPECT_EQ(capture.rows, client.bottom - client.top);
    const auto truth =
        world_.session.game().with_game([](sim::NorvaneGame& g) { return *g.selected_essence(); });
    const auto essence = nlohmann::json::parse(files.at("game/selected_essence.json"));
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(essence["reading"]["stats"][row],
                  truth.stats[row] ? nlohmann::json(*truth.stats[row]) : nlohmann::json(nullptr));
    }
    EXPECT_EQ(nlohmann::json::parse(files.at("system.json"))["game_window"]["found"], true);
}

TEST_F(DiagnosticsApiTest, WithoutTheGameWindowTheBundleSaysWhyItHasNoCapture) {
    world_.session.game().vanish();
    const auto reply = client_.post("/api/diagnostics", {}, {{"Origin", kUiOrigin}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto files = read_bundle(reply.json()["path"].get<std::string>());
    EXPECT_EQ(files.count("game/capture.png"), 0U);
    EXPECT_EQ(files.count("settings/config.json"), 1U);
    EXPECT_EQ(files.count("preflight.json"), 1U);
    EXPECT_NE(files.at("README.txt").find("game/capture.png: no game window titled \"Norvane\" was found"),
              std::string::npos)
        << files.at("README.txt");
}

TEST_F(DiagnosticsApiTest, AnotherSitesPageCanNeitherWriteABundleNorOpenTheFolder) {
    const std::size_t before = bundles_written();
    const int captures_before = world_.desktop().capture_count();
    for (const test_support::HeaderList& headers :
         {test_support::HeaderList{{"Origin", "http://evil.example"}},
          test_support::HeaderList{{"Origin", "null"}},
          test_support::HeaderList{{"Origin", kUiOrigin}, {"Sec-Fetch-Site", "cross-site"}}}) {
        EXPECT_EQ(client_.post("/api/diagnostics", {}, headers).status, 403);
        EXPECT_EQ(client_.post("/api/open_diagnostics_folder", {}, headers).status, 403);
    }
    EXPECT_EQ(bundles_written(), before);
    EXPECT_EQ(world_.desktop().capture_count(), captures_before);
    {
        const std::lock_guard lock(opened_mutex_);
        EXPECT_TRUE(opened_.empty());
    }
    EXPECT_EQ(client_.post("/api/open_diagnostics_folder", {}, {{"Origin", kUiOrigin}}).status, 200);
    const std::lock_guard lock(opened_mutex_);
    EXPECT_EQ(opened_, std::vector<fs::path>{folder_dir()});
}

} // namespace
} // namespace gemsight::integration
