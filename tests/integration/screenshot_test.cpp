// The screenshot endpoints against the real server, over the simulated game hosted on the fake desktop.
#include "api/screenshot_routes.hpp"

#include "core/errors.hpp"
#include "http_test_client.hpp"
#include "imaging/image_utils.hpp"
#include "logging/log_core.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "server/http_server.hpp"
#include "sim/host/norvane_window.hpp"
#include "sim/model/sim_game_data.hpp"
#include "wiring/engine_factory.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

namespace gemsight::api {
namespace {

namespace fs = std::filesystem;
using test_support::HttpTestClient;

std::shared_ptr<const sim::SimGameData> sim_data() {
    static const auto data = std::make_shared<const sim::SimGameData>(
        sim::SimGameData::load(fs::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2"));
    return data;
}

std::vector<std::uint8_t> base64_decode(std::string_view text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        buffer = (buffer << 6U) | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> static_cast<unsigned>(bits)) & 0xFFU));
        }
    }
    return out;
}

// The image a data URI holds, and its MIME type.
std::pair<std::string, cv::Mat> decode_data_uri(const std::string& uri) {
    const auto comma = uri.find(";base64,");
    if (uri.rfind("data:", 0) != 0 || comma == std::string::npos) {
        ADD_FAILURE() << "not a data URI: " << uri.substr(0, 40);
        return {};
    }
    const auto bytes = base64_decode(std::string_view(uri).substr(comma + 8));
    return {uri.substr(5, comma - 5), cv::imdecode(bytes, cv::IMREAD_COLOR)};
}

bool all_black(const cv::Mat& image) {
    return cv::countNonZero(image.reshape(1)) == 0;
}

class ScreenshotServer : public ::testing::Test {
protected:
    void SetUp() override { logging::remove_default_sink(); }

    void start(core::Size client_size) {
        sim::InventoryOptions inventory;
        inventory.count = 60;
        game_ = std::make_unique<sim::HostedNorvane>(
            desktop_, sim::NorvaneGame::generate(sim_data(), inventory), client_size);
        window_manager_ = std::make_shared<window::WindowManager>(
            std::shared_ptr<platform::Desktop>(&desktop_, [](platform::Desktop*) {}),
            std::vector<std::string>{sim::game_window_title});
        service_ = std::make_shared<services::ScreenshotService>(window_manager_);
        ScreenshotRouteDeps deps{
            .screenshot_service = [this] { return service_; },
            .screenshots_dir = [this] { return dir_; },
            .resolution_profile = [this] { return wiring::resolution_profile_for_window(*window_manager_); },
            .require_game_window_exists =
                [this](const server::Request&) {
                    if (!window_manager_->target_exists()) {
                        throw core::WindowNotFoundError({sim::game_window_title}, "Game window not found.");
                    }
                },
            .require_game_or_webview_is_active =
                [this](const server::Request&) {
                    if (!window_manager_->target_is_active() && !webview_active_) {
                        throw core::WindowNotActiveError({sim::game_window_title}, "Game window not active.");
                    }
                },
            .open_folder =
                [this](const fs::path& directory) {
                    if (opener_fails_) {
                        throw std::system_error(ENOENT, std::generic_category(), "cannot start xdg-open");
                    }
                    opened_folders_.push_back(directory);
                },
        };
        server::Router routes;
        routes.include("/api", make_screenshot_routes(deps));
        server_ = std::make_unique<server::HttpServer>(server::ServerOptions{}, routes);
        server_->start();
    }

    void TearDown() override {
        if (server_) {
            server_->stop();
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    [[nodiscard]] cv::Mat capture() { return window_manager_->screenshot(); }
    [[nodiscard]] double virtual_seconds() {
        return std::chrono::duration<double>(desktop_.virtual_clock().elapsed()).count();
    }
    [[nodiscard]] std::vector<fs::path> saved_files() const {
        std::vector<fs::path> files;
        if (fs::exists(dir_)) {
            for (const auto& entry : fs::directory_iterator(dir_)) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
    test_support::HttpReply save(const std::string& body) {
        return HttpTestClient(server_->port())
            .post("/api/take_and_save_screenshot", body, {{"Content-Type", "application/json"}});
    }
    test_support::HttpReply preview(const std::string& query = "",
                                    const test_support::HeaderList& headers = {}) {
        return HttpTestClient(server_->port()).get("/api/screenshot" + query, headers);
    }

    inline static std::atomic<int> counter_{0};
    fs::path dir_ =
        fs::temp_directory_path() /
        ("gemsight_screenshots_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)) /
        "screenshots";
    platform::fake::FakeDesktop desktop_;
    std::unique_ptr<sim::HostedNorvane> game_;
    std::shared_ptr<window::WindowManager> window_manager_;
    std::shared_ptr<services::ScreenshotService> service_;
    std::atomic<bool> webview_active_{false};
    bool opener_fails_ = false;
    std::vector<fs::path> opened_folders_;
    std::unique_ptr<server::HttpServer> server_;
};

struct MaskCase {
    core::Size client;
    core::Region uid;       // the UID block in physical pixels of that capture
    int first_clear_column; // just right of it
};

class MaskedSave : public ScreenshotServer, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskedSave, BlacksOutTheRegionsMappedToPhysicalPixelsAndNothingElse) {
    const MaskCase c = GetParam();
    start(c.client);
    const cv::Mat original = capture();
    ASSERT_FALSE(all_black(original(cv::Rect(c.uid.x0(), c.uid.y0(), c.uid.width(), c.uid.height()))))
        << "the game draws its UID there, so a mask shows";

    const auto reply = save("{}");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto answer = reply.json();
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(answer["message"], "Screenshot saved successfully.");
    const std::string name = answer["file_name"];
    const std::string size = std::to_string(c.client.width) + "x" + std::to_string(c.client.height);
    EXPECT_TRUE(std::regex_match(name, std::regex("Norvane_" + size + R"(_\d{8}-\d{6}\.png)"))) << name;
    EXPECT_EQ(fs::path(answer["file_path"].get<std::string>()), dir_ / name);

    const cv::Mat saved = cv::imread((dir_ / name).string(), cv::IMREAD_COLOR);
    ASSERT_EQ(saved.size(), original.size());
    const auto profile = wiring::resolution_profile_for_window(*window_manager_);
    cv::Mat expected = original.clone();
    for (const core::Region& logical :
         {profile->MASK_ESSENCE_REGION_UID(), profile->MASK_ESSENCE_REGION_CURRENCY()}) {
        const core::Region region =
            services::logical_region_on_capture(logical, c.client.width, c.client.height);
        const cv::Rect rect(region.x0(), region.y0(), region.width(), region.height());
        EXPECT_TRUE(all_black(saved(rect))) << region;
        imaging::mask_region(expected, region);
    }
    EXPECT_EQ(services::logical_region_on_capture(profile->MASK_ESSENCE_REGION_UID(), c.client.width,
                                                  c.client.height),
              c.uid);
    // Every other pixel is the capture's own (PNG is lossless), the column beside the UID block included.
    EXPECT_EQ(cv::norm(saved, expected, cv::NORM_INF), 0.0);
    EXPECT_FALSE(all_black(saved(cv::Rect(c.first_clear_column, c.uid.y0(), 1, c.uid.height()))));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, MaskedSave,
                         ::testing::Values(MaskCase{{1920, 1080}, {{0, 1040}, {270, 1080}}, 270},
                                           MaskCase{{2560, 1440}, {{0, 1387}, {360, 1440}}, 360}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) {
                             return std::to_string(info.param.client.width) + "x" +
                                    std::to_string(info.param.client.height);
                         });

TEST_F(ScreenshotServer, DebugJpegWithoutPostProcessingKeepsTheUid) {
    start({1920, 1080});
    const auto reply = save(R"({"title": "Debug", "format": "jpg", "post_process": false})");
    ASSERT_EQ(reply.status, 200) << reply.body;
    // The answer keeps the model's key order.
    EXPECT_EQ(
        reply.body.rfind(R"({"success":true,"message":"Screenshot saved successfully.","file_path":")", 0),
        0U)
        << reply.body;
    EXPECT_NE(reply.body.find(R"(","file_name":"Debug_)"), std::string::npos) << reply.body;
    const auto answer = reply.json();
    ASSERT_EQ(answer["success"], true) << reply.body;
    const std::string name = answer["file_name"];
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Debug_1920x1080_\d{8}-\d{6}\.jpg)"))) << name;
    const cv::Mat saved = cv::imread((dir_ / name).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(all_black(saved(cv::Rect(0, 1040, 270, 40))));
}

// A saved picture replaces its name in one step (a file of the same name is never opened and cut
// short: a second link to it keeps its old bytes), and the first save clears what saves interrupted
// by a crash left in the folder.
TEST_F(ScreenshotServer, SavesAreAtomicAndStaleTemporariesAreCleared) {
    start({1920, 1080});
    fs::create_directories(dir_);
    const std::vector<std::string> stale{"Norvane_1920x1080_20250101-000000.png.tmp-4242-1",
                                         "Debug_1920x1080_20250101-000000.jpg.tmp-99"};
    for (const auto& name : stale) {
        std::ofstream(dir_ / name) << "half a picture";
    }
    std::ofstream(dir_ / "mine.png") << "the player's own";
    // The names the save may take (its timestamp is the second it runs in), each already there and
    // linked from a second name.
    const auto now = std::chrono::system_clock::now();
    std::vector<std::pair<fs::path, fs::path>> links;
    for (int offset = -1; offset <= 5; ++offset) {
        const std::string name = services::screenshot_file_name(
            "Norvane", 1920, 1080, services::ScreenshotSaveFormat::PNG, now + std::chrono::seconds(offset));
        std::ofstream(dir_ / name) << "old";
        fs::create_hard_link(dir_ / name, dir_ / ("link-" + std::to_string(offset + 1)));
        links.emplace_back(dir_ / name, dir_ / ("link-" + std::to_string(offset + 1)));
    }

    const auto reply = save("{}");
    ASSERT_EQ(reply.json()["success"], true) << reply.body;
    const fs::path saved = dir_ / reply.json()["file_name"].get<std::string>();
    EXPECT_FALSE(cv::imread(saved.string(), cv::IMREAD_COLOR).empty());
    bool replaced_one = false;
    for (const auto& [name, link] : links) {
        std::ifstream in(link);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "old") << link << ": the picture was written into the existing file";
        replaced_one = replaced_one || name == saved;
    }
    EXPECT_TRUE(replaced_one) << saved;
    for (const auto& name : stale) {
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    }
    EXPECT_TRUE(fs::exists(dir_ / "mine.png"));
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST_F(ScreenshotServer, FocusingBringsTheGameBackWithItsPauseOnTheDesktopClock) {
    start({1920, 1080});
    game_->lose_foreground();
    webview_active_ = true; // the UI is in front, so the request is allowed

    const double before_unfocused = virtual_seconds();
    ASSERT_EQ(save(R"({"should_focus": false})").json()["success"], true);
    EXPECT_EQ(virtual_seconds(), before_unfocused);
    EXPECT_NE(desktop_.foreground_window(), game_->handle());

    const double before = virtual_seconds();
    ASSERT_EQ(save("{}").json()["success"], true);
    EXPECT_EQ(desktop_.foreground_window(), game_->handle());
    EXPECT_NEAR(virtual_seconds() - before, 0.2, 1e-9); // only the activation changed something
}

TEST_F(ScreenshotServer, InvalidRequestsAre422AndSaveNothing) {
    start({1920, 1080});
    struct Case {
        std::string body;
        nlohmann::json loc;
        std::string type;
    };
    const Case cases[] = {
        {R"({"title": "with space"})", {"body", "title"}, "string_pattern_mismatch"},
        {R"({"title": "under_score"})", {"body", "title"}, "string_pattern_mismatch"},
        {R"({"title": ""})", {"body", "title"}, "string_pattern_mismatch"},
        {R"({"title": "../../etc"})", {"body", "title"}, "string_pattern_mismatch"},
        {R"({"title": "Ünicode"})", {"body", "title"}, "string_pattern_mismatch"},
        {R"({"title": 5})", {"body", "title"}, "string_type"},
        {R"({"format": "jpeg"})", {"body", "format"}, "enum"},
        {R"({"should_focus": "yes"})", {"body", "should_focus"}, "bool_type"},
        {R"([])", {"body"}, "model_attributes_type"},
        {R"({"title": )", nullptr, "json_invalid"}, // its loc holds a byte offset
    };
    for (const auto& c : cases) {
        const auto reply = save(c.body);
        ASSERT_EQ(reply.status, 422) << c.body;
        const auto problem = reply.json()["detail"][0];
        if (!c.loc.is_null()) {
            EXPECT_EQ(problem["loc"], c.loc) << c.body;
        }
        EXPECT_EQ(problem["type"], c.type) << c.body;
    }
    EXPECT_TRUE(saved_files().empty());
}

TEST_F(ScreenshotServer, PreviewIsADataUriOfTheRequestedSizeOrNull) {
    start({2560, 1440});
    {
        const auto reply = preview();
        ASSERT_EQ(reply.status, 200);
        const auto [mime, image] = decode_data_uri(reply.json().get<std::string>());
        EXPECT_EQ(mime, "image/jpeg");
        EXPECT_EQ(image.cols, 1920);
        EXPECT_EQ(image.rows, 1080);
    }
    {
        const auto reply = preview("?width=640&height=480&format=png&quality=5");
        const auto [mime, image] = decode_data_uri(reply.json().get<std::string>());
        EXPECT_EQ(mime, "image/png");
        EXPECT_EQ(image.cols, 640);
        EXPECT_EQ(image.rows, 480);
    }
    // A size the resize refuses is logged and answered with null.
    EXPECT_EQ(preview("?width=0").body, "null");
    // Bad query values never reach the service.
    for (const char* query : {"?format=gif", "?width=abc", "?quality=1.5"}) {
        EXPECT_EQ(preview(query).status, 422) << query;
    }
    // Another window in front: null, status 200.
    game_->lose_foreground();
    const auto behind = preview();
    EXPECT_EQ(behind.status, 200);
    EXPECT_EQ(behind.body, "null");
}

// ?width=12000&height=12000 from any page took 581 MB and 3.2 s on a pool thread; 40000 x 40000 would
// take gigabytes. The sides are bounded, and no other site's page may ask for a capture at all.
TEST_F(ScreenshotServer, PreviewSizeIsBoundedAndForeignPagesAreRefused) {
    start({1920, 1080});
    struct Case {
        std::string query;
        std::vector<std::string> fields; // the problems' fields, in order
    };
    const Case refused[] = {
        {"?width=4097", {"width"}},
        {"?height=4097", {"height"}},
        {"?width=12000&height=12000", {"width", "height"}},
        {"?width=40000&height=40000", {"width", "height"}},
    };
    for (const Case& c : refused) {
        const auto reply = preview(c.query);
        ASSERT_EQ(reply.status, 422) << c.query;
        const auto detail = reply.json().at("detail");
        ASSERT_EQ(detail.size(), c.fields.size()) << c.query;
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(detail[i]["loc"], nlohmann::json::array({"query", c.fields[i]})) << c.query;
            EXPECT_EQ(detail[i]["type"], "less_than_equal") << c.query;
            EXPECT_EQ(detail[i]["msg"], "Input should be less than or equal to 4096") << c.query;
        }
    }
    {
        const auto at_bound = preview("?width=4096&height=8&format=png");
        ASSERT_EQ(at_bound.status, 200);
        const auto [mime, image] = decode_data_uri(at_bound.json().get<std::string>());
        EXPECT_EQ(image.cols, 4096);
    }

    const std::string own = "http://127.0.0.1:" + std::to_string(server_->port());
    const struct {
        const char* what;
        test_support::HeaderList headers;
        int status;
    } origins[] = {
        {"fetch from another site", {{"Origin", "http://evil.example"}}, 403},
        {"sandboxed frame", {{"Origin", "null"}}, 403},
        {"<img> from another site (no Origin)", {{"Sec-Fetch-Site", "cross-site"}}, 403},
        {"the server's own page", {{"Origin", own}, {"Sec-Fetch-Site", "same-origin"}}, 200},
        {"a local program", {}, 200},
    };
    for (const auto& c : origins) {
        const auto reply = preview("?width=64&height=36", c.headers);
        EXPECT_EQ(reply.status, c.status) << c.what;
        if (c.status == 403) {
            EXPECT_EQ(reply.body, "Cross-origin request refused") << c.what;
        }
    }
}

TEST_F(ScreenshotServer, GuardsAnswer404WhenTheGameIsGone) {
    start({1920, 1080});
    game_->vanish();
    webview_active_ = true;
    EXPECT_EQ(preview().status, 404);
    EXPECT_EQ(save("{}").status, 404);
    EXPECT_TRUE(saved_files().empty());
}

// A saved picture is served by the name the save answered, byte for byte; no other name reaches the
// folder or beyond it: not a path, not "..", not another file that lies in the folder, not a link out.
TEST_F(ScreenshotServer, SavedPicturesAreServedByTheirNameOnly) {
    start({1920, 1080});
    webview_active_ = true;
    const auto saved = save(R"({"title": "Shot-1", "format": "jpg"})");
    ASSERT_EQ(saved.status, 200) << saved.body;
    const std::string name = saved.json()["file_name"];
    const auto reply = HttpTestClient(server_->port()).get("/api/screenshots/" + name);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Type").value_or(""), "image/jpeg");
    std::ifstream file(dir_ / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(reply.body, bytes);

    // Files a crafted name might try to reach: one beside the folder, one in it under another name,
    // and a link in it that is named like a picture and points outside.
    std::ofstream(dir_.parent_path() / "secret.png") << "outside";
    std::ofstream(dir_ / "mine.png") << "the player's own";
    const std::string link = "Norvane_1920x1080_20250101-000000.png";
    fs::create_symlink(dir_.parent_path() / "secret.png", dir_ / link);
    const struct {
        std::string target;
        int status;
    } cases[] = {
        {"..%2Fsecret.png", 400},
        {"..", 400},
        {"%2Fetc%2Fpasswd", 400},
        {"mine.png", 400},
        {name + "%2F..%2F..%2Fsecret.png", 400},
        {"..%5C" + name, 400},
        {"Norvane_1920x1080_20250101-000000.gif", 400},
        {"Norvane_1920x1080_20250101-000000.png.tmp-1-1", 400},
        {"Norvane_1920x1080_20250101-000001.png", 404},
        {link, 404},
    };
    for (const auto& c : cases) {
        const auto refused = HttpTestClient(server_->port()).get("/api/screenshots/" + c.target);
        EXPECT_EQ(refused.status, c.status) << c.target << ": " << refused.body;
        EXPECT_EQ(refused.json().at("detail"),
                  c.status == 400 ? "Invalid screenshot name" : "Screenshot not found")
            << c.target;
    }
    // Reading a saved picture is a costly read: no other site's page may ask.
    for (const test_support::HeaderList& headers : std::vector<test_support::HeaderList>{
             {{"Origin", "http://evil.example"}}, {{"Sec-Fetch-Site", "cross-site"}}}) {
        EXPECT_EQ(HttpTestClient(server_->port()).get("/api/screenshots/" + name, headers).status, 403);
    }
}

TEST_F(ScreenshotServer, TheScreenshotsFolderOpensEvenBeforeTheFirstSave) {
    start({1920, 1080});
    ASSERT_FALSE(fs::exists(dir_));
    const auto reply = HttpTestClient(server_->port()).post("/api/open_screenshots_folder");
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, "null");
    EXPECT_TRUE(fs::is_directory(dir_));
    EXPECT_EQ(opened_folders_, std::vector<fs::path>{dir_});

    opener_fails_ = true;
    EXPECT_EQ(HttpTestClient(server_->port()).post("/api/open_screenshots_folder").status, 500);
    EXPECT_EQ(HttpTestClient(server_->port())
                  .post("/api/open_screenshots_folder", "", {{"Origin", "http://evil.example"}})
                  .status,
              403);
    EXPECT_EQ(opened_folders_.size(), 1U);
}

} // namespace
} // namespace gemsight::api
