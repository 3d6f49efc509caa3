// The preflight follows the active template profile: through the real server and the process's own
// providers, a game drawn in another look asks for a calibration until a profile cut from that look
// is imported and activated, and the next GET /api/preflight reads with it; replacing the profile or
// deactivating it is followed as well.
#include "api/preflight_routes.hpp"
#include "api/profile_routes.hpp"
#include "api/wired_profile_routes.hpp"
#include "api/wired_routes.hpp"
#include "archive/zip.hpp"
#include "core/utf8_path.hpp"
#include "http_test_client.hpp"
#include "profiles/profile_manifest.hpp"
#include "server/http_server.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/render/skin.hpp"
#include "unit/engines/engine_sim_fixture.hpp"
#include "wiring/process_environment.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gemsight::integration {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOrigin = "http://localhost:325";

fs::path skin_file(const std::string& skin) {
    return fs::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (skin + ".json");
}

// A profile archive of every template the simulator cuts from the game drawn in `skin`, as a
// calibration of that look at `client_size` makes it.
std::string skin_profile_zip(const std::string& name, const std::string& skin, core::Size client_size) {
    profiles::ProfileManifest manifest{.name = name,
                                       .created_at = profiles::current_utc_timestamp(),
                                       .client_width = client_size.width,
                                       .client_height = client_size.height,
                                       .screens = {profiles::ProfileScreen::essence}};
    std::vector<archive::ZipEntry> entries;
    sim::ScreenRenderer renderer(sim::load_skin(skin_file(skin)));
    for (const auto& made : sim::make_templates(testing::sim_world().sim_data, renderer)) {
        const std::string file = core::utf8_text(made.relative_path.filename());
        manifest.templates.push_back({file, "norvane-sim skin " + skin});
        std::vector<unsigned char> png;
        cv::imencode(".png", made.image, png);
        entries.push_back({file, std::string(png.begin(), png.end())});
    }
    entries.insert(entries.begin(),
                   archive::ZipEntry{"profile.json", profiles::manifest_to_json_text(manifest)});
    return archive::write_zip(entries);
}

// The game in the UMing skin on a fake desktop the providers use, and a server with the preflight and
// profile routes as the program wires them; template profiles live in the scratch folder.
class PreflightFollowsProfile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        settings_dir_ = std::make_unique<testing::SettingsDir>();
        session_ = std::make_unique<tool::SimSession>(
            testing::sim_world(),
            tool::SimSessionOptions{.seed = 7, .count = 20, .skin = skin_file("uming_ink")},
            settings_dir_->path());
        wiring::set_process_environment({
            .make_desktop =
                [] {
                    return std::shared_ptr<platform::Desktop>(&session_->desktop(),
                                                              [](platform::Desktop*) {});
                },
            .config_path = settings_dir_->path(),
            .profiles_root = settings_dir_->path().parent_path(),
        });
        server::Router api_tree;
        api_tree.include("", api::make_preflight_routes(api::wired_preflight_route_deps()));
        api_tree.include("", api::make_profile_routes(api::wired_profile_route_deps()));
        server::Router routes;
        routes.include("/api", api_tree);
        server::ServerOptions options;
        options.cors_origins = {kOrigin};
        server_ = std::make_unique<server::HttpServer>(options, std::move(routes));
        server_->start();
    }
    static void TearDownTestSuite() {
        server_->stop();
        server_.reset();
        session_.reset();
        settings_dir_.reset();
    }

    nlohmann::json preflight() {
        const auto reply = client_.get("/api/preflight", {{"Origin", kOrigin}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    }
    test_support::HttpReply post(const std::string& target, std::string body = {},
                                 const std::string& content_type = {}) {
        test_support::HeaderList headers{{"Origin", kOrigin}};
        if (!content_type.empty()) {
            headers.emplace_back("Content-Type", content_type);
        }
        return client_.post(target, std::move(body), headers);
    }
    // The game's text does not match the templates: the title or the stat rows ask for a calibration.
    static bool asks_for_calibration(const nlohmann::json& answer) {
        return check(answer, "screen")["reason"] == "wrong_screen" ||
               check(answer, "templates")["reason"] == "text_mismatch";
    }
    static nlohmann::json check(const nlohmann::json& answer, const std::string& id) {
        for (const auto& one : answer.at("checks")) {
            if (one.at("id") == id) {
                return one;
            }
        }
        return nullptr;
    }
    // Every stat row as the game's truth has it.
    void expect_rows_read_true(const nlohmann::json& answer) {
        const auto truth =
            session_->game().with_game([](sim::NorvaneGame& g) { return *g.selected_essence(); });
        const auto rows = check(answer, "templates")["details"]["rows"];
        for (std::size_t row = 0; row < 3; ++row) {
            if (truth.stats[row]) {
                EXPECT_EQ(rows[row]["state"], "read") << row;
                EXPECT_EQ(rows[row]["best_stat"], *truth.stats[row]) << row;
            } else {
                EXPECT_EQ(rows[row]["state"], "empty") << row;
            }
        }
    }

    static inline std::unique_ptr<testing::SettingsDir> settings_dir_;
    static inline std::unique_ptr<tool::SimSession> session_;
    static inline std::unique_ptr<server::HttpServer> server_;
    test_support::HttpTestClient client_{server_->port()};
};

TEST_F(PreflightFollowsProfile, TheNextPreflightReadsWithTheProfileActivatedMeanwhile) {
    // The shipped templates: the game's text does not match them.
    auto answer = preflight();
    EXPECT_EQ(answer["status"], "fail");
    EXPECT_TRUE(asks_for_calibration(answer)) << answer.dump(2);

    // A profile cut from the game's look, imported and activated over HTTP.
    ASSERT_EQ(
        post("/api/profiles/import", skin_profile_zip("uming", "uming_ink", {1920, 1080}), "application/zip")
            .status,
        200);
    answer = preflight();
    EXPECT_TRUE(asks_for_calibration(answer)) << "imported, not yet active";
    ASSERT_EQ(post("/api/profiles/uming/activate").status, 200);
    answer = preflight();
    EXPECT_EQ(answer["status"], "ok") << answer.dump(2);
    EXPECT_EQ(check(answer, "templates")["details"]["template_profile"]["name"], "uming");
    expect_rows_read_true(answer);

    // The same profile replaced by one made at another client size: its new files are read, and the
    // size is named.
    ASSERT_EQ(post("/api/profiles/import?replace=true", skin_profile_zip("uming", "uming_ink", {2560, 1440}),
                   "application/zip")
                  .status,
              200);
    answer = preflight();
    EXPECT_EQ(check(answer, "templates")["status"], "warn") << answer.dump(2);
    EXPECT_EQ(check(answer, "templates")["reason"], "profile_size_mismatch");
    expect_rows_read_true(answer);

    // Back to the shipped templates.
    ASSERT_EQ(post("/api/profiles/deactivate").status, 200);
    answer = preflight();
    EXPECT_TRUE(asks_for_calibration(answer)) << answer.dump(2);
}

} // namespace
} // namespace gemsight::integration
