#include "diagnostics/bundle_sources.hpp"

#include "core/utf8_path.hpp"
#include "imaging/image_utils.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "services/screenshot_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gemsight::diagnostics {
namespace {

namespace fs = std::filesystem;

// A desktop with a game window showing a plain picture, and the inputs the program would pass.
class GatherTest : public ::testing::Test {
protected:
    GatherTest() {
        fs::remove_all(root_);
        fs::create_directories(root_ / "logs");
        picture_ = cv::Mat(1080, 1920, CV_8UC3, cv::Scalar(200, 150, 100));
        game_ = desktop_.add_window(
            {.title = "Norvane", .client_size = {1920, 1080}, .foreground = true, .image = picture_});
        manager_ = std::make_shared<window::WindowManager>(
            std::shared_ptr<platform::Desktop>(&desktop_, [](platform::Desktop*) {}),
            std::vector<std::string>{"Norvane"});
        inputs_.version = "1.2.3";
        inputs_.game_window = manager_;
        inputs_.probe = std::make_shared<preflight::DesktopGameWindowProbe>(
            manager_, [](platform::WindowHandle) { return std::optional<preflight::WindowDpi>(); });
        inputs_.user_setting = [] { return settings::UserSetting{}; };
        inputs_.server_config = config::ServerConfig{};
        inputs_.last_preflight = [this] { return last_; };
        inputs_.run_preflight = [this] {
            ++fresh_preflights_;
            preflight::PreflightReport report;
            report.checked_at = "fresh";
            return report;
        };
        inputs_.logs_dir = root_ / "logs";
        inputs_.report_store = std::make_shared<const reports::ReportStore>(root_ / "reports");
        inputs_.scanner_context = [] { return scanner::ScannerContext{}; };
        inputs_.active_template_profile = [this] {
            return profile_dir_ ? Gathered<fs::path>{profile_dir_, {}}
                                : missing_because<fs::path>("no template profile is active");
        };
    }
    ~GatherTest() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_ =
        fs::temp_directory_path() /
        (std::string("gemsight-gather-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    platform::fake::FakeDesktop desktop_{platform::fake::FakeDesktop::Options{.screen_size = {2560, 1440}}};
    cv::Mat picture_;
    platform::WindowHandle game_ = 0;
    std::shared_ptr<window::WindowManager> manager_;
    BundleInputs inputs_;
    std::optional<preflight::PreflightReport> last_;
    int fresh_preflights_ = 0;
    std::optional<fs::path> profile_dir_;
};

// The capture is the game's client area with the UID and the balances blacked out, as a saved
// screenshot has them, and nothing else.
TEST_F(GatherTest, TheGameInFrontIsCapturedWithItsPrivateRegionsBlackedOut) {
    const DiagnosticSources sources = gather_bundle_sources(inputs_);
    ASSERT_TRUE(sources.capture.value) << sources.capture.missing;
    cv::Mat expected = picture_.clone();
    const auto profile = layout::build_resolution_profile(1920, 1080);
    for (const auto& region : {profile->MASK_ESSENCE_REGION_UID(), profile->MASK_ESSENCE_REGION_CURRENCY()}) {
        imaging::mask_region(expected, services::logical_region_on_capture(region, 1920, 1080));
    }
    EXPECT_EQ(cv::norm(*sources.capture.value, expected, cv::NORM_INF), 0.0);
    EXPECT_NE(cv::norm(*sources.capture.value, picture_, cv::NORM_INF), 0.0);
    const auto& window = sources.system["game_window"];
    EXPECT_EQ(window["found"], true);
    EXPECT_EQ(window["client_size"], nlohmann::ordered_json::array({1920, 1080}));
    EXPECT_EQ(window["logical_size"], nlohmann::ordered_json::array({1920, 1080}));
    EXPECT_EQ(sources.system["screens"][0]["width"], 2560);
    EXPECT_EQ(sources.build["version"], "1.2.3");
    EXPECT_EQ(sources.template_profile.missing, "no template profile is active");
}

TEST_F(GatherTest, AGameBehindAnotherWindowIsBroughtForwardFirst) {
    desktop_.lose_foreground();
    const DiagnosticSources sources = gather_bundle_sources(inputs_);
    EXPECT_TRUE(sources.capture.value) << sources.capture.missing;
    EXPECT_EQ(desktop_.foreground_window(), game_);
}

TEST_F(GatherTest, WithoutAGameWindowEverythingElseIsGatheredAndTheReasonGiven) {
    desktop_.remove_window(game_);
    std::ofstream(root_ / "logs" / "log_2026-12-18.log", std::ios::binary) << "a line\n";
    const DiagnosticSources sources = gather_bundle_sources(inputs_);
    EXPECT_FALSE(sources.capture.value);
    EXPECT_EQ(sources.capture.missing, "no game window titled \"Norvane\" was found");
    EXPECT_EQ(sources.system["game_window"]["found"], false);
    // No preflight had run: one is run now, and the README will say so.
    ASSERT_TRUE(sources.preflight.value);
    EXPECT_EQ(sources.preflight.value->checked_at, "fresh");
    EXPECT_EQ(fresh_preflights_, 1);
    ASSERT_TRUE(sources.log.value);
    EXPECT_EQ(sources.log.value->name, "log_2026-12-18.log");
    EXPECT_EQ(sources.log.value->tail.text, "a line\n");
    EXPECT_EQ(sources.latest_report.missing, "no scan report has been saved yet");
    EXPECT_TRUE(sources.settings.value);
    EXPECT_TRUE(sources.process_settings.value);
}

TEST_F(GatherTest, AMinimisedGameIsNotCapturedAndTheLastPreflightIsKept) {
    desktop_.set_minimized(game_, true);
    manager_ = nullptr;
    preflight::PreflightReport last;
    last.checked_at = "earlier";
    last_ = last;
    // A minimised window is restored by the forward step like a saved screenshot's; one that will not
    // come back is not captured.
    desktop_.fail_captures("the capture failed on purpose");
    const DiagnosticSources sources = gather_bundle_sources(inputs_);
    EXPECT_FALSE(sources.capture.value);
    EXPECT_NE(sources.capture.missing.find("the capture failed on purpose"), std::string::npos)
        << sources.capture.missing;
    ASSERT_TRUE(sources.preflight.value);
    EXPECT_EQ(sources.preflight.value->checked_at, "earlier");
    EXPECT_EQ(fresh_preflights_, 0);
}

// The active profile's profile.json first, then its PNG templates by name, byte for byte; nothing else
// that lies in its folder. A folder that is not a whole profile is named as the reason.
TEST_F(GatherTest, TheActiveTemplateProfileIsGatheredFileByFile) {
    const fs::path dir = root_ / "profiles" / "我的配置";
    fs::create_directories(dir / "nested");
    const std::map<std::string, std::string> written = {
        {"profile.json", R"({"version": 1})"},
        {"sec_crit.png", std::string("\x89PNG\r\n\0crit", 11)},
        {"已锁定.png", std::string("\x89PNG\r\n\0lock", 11)},
        {"notes.txt", "not a template"},
        {"nested/attr_wit.png", "not at the top"},
    };
    for (const auto& [name, data] : written) {
        std::ofstream(dir / core::utf8_path(name), std::ios::binary) << data;
    }
    profile_dir_ = dir;
    const DiagnosticSources sources = gather_bundle_sources(inputs_);
    ASSERT_TRUE(sources.template_profile.value) << sources.template_profile.missing;
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : *sources.template_profile.value) {
        files.emplace_back(file.name, file.data);
    }
    EXPECT_EQ(files,
              (std::vector<std::pair<std::string, std::string>>{{"profile.json", written.at("profile.json")},
                                                                {"sec_crit.png", written.at("sec_crit.png")},
                                                                {"已锁定.png", written.at("已锁定.png")}}));

    fs::remove(dir / "profile.json");
    const DiagnosticSources broken = gather_bundle_sources(inputs_);
    EXPECT_FALSE(broken.template_profile.value);
    EXPECT_NE(broken.template_profile.missing.find("profile.json"), std::string::npos)
        << broken.template_profile.missing;
    // Everything else is still gathered.
    EXPECT_TRUE(broken.capture.value);
    EXPECT_TRUE(broken.settings.value);
}

} // namespace
} // namespace gemsight::diagnostics
