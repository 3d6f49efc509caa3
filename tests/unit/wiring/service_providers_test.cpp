// The once-per-process services and window managers, the per-request engines and settings
// managers, and the request guards, over a fake desktop.
#include "wiring/service_providers.hpp"

#include "config/version.hpp"
#include "core/errors.hpp"
#include "scanner/draggable_scanner_engine.hpp"
#include "unit/recognition/log_capture.hpp"
#include "wiring/guards.hpp"
#include "wiring/recognition_providers.hpp"
#include "wiring/request_providers.hpp"
#include "wiring_test_environment.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace gemsight::wiring {
namespace {

namespace fs = std::filesystem;
using platform::fake::FakeWindowSpec;
using testing::WiringTestEnvironment;

template <typename Provide> void expect_one_instance_under_a_race(Provide provide) {
    constexpr int THREADS = 8;
    std::barrier start(THREADS);
    std::vector<decltype(provide())> results(THREADS);
    std::vector<std::jthread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[static_cast<std::size_t>(i)] = provide();
        });
    }
    threads.clear();
    for (const auto& result : results) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result, results.front());
    }
}

// The desktop lives as long as the process; each test removes the windows it added.
class ProvidersTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto handle : added_) {
            desktop_.remove_window(handle);
        }
    }
    platform::WindowHandle add_window(FakeWindowSpec window) {
        added_.push_back(desktop_.add_window(std::move(window)));
        return added_.back();
    }

    WiringTestEnvironment& environment_ = WiringTestEnvironment::get();
    platform::fake::FakeDesktop& desktop_ = *environment_.desktop;
    std::vector<platform::WindowHandle> added_;
};

TEST_F(ProvidersTest, ServicesAndWindowManagersAreOnePerProcessEvenUnderARace) {
    expect_one_instance_under_a_race([] { return get_scanner_service(); });
    expect_one_instance_under_a_race([] { return get_audio_service(); });
    expect_one_instance_under_a_race([] { return get_system_service(); });
    expect_one_instance_under_a_race([] { return get_game_window_manager(); });
    expect_one_instance_under_a_race([] { return get_webview_window_manager(); });
    EXPECT_EQ(get_game_window_manager()->supported_titles(), std::vector<std::string>{"Norvane"});
    EXPECT_EQ(get_webview_window_manager()->supported_titles(),
              std::vector<std::string>{config::get_webview_title()});
    EXPECT_EQ(get_desktop().get(), &desktop_);
}

TEST_F(ProvidersTest, EnvironmentCannotChangeOnceTheProvidersUseIt) {
    (void)get_desktop();
    EXPECT_THROW(set_process_environment({}), std::logic_error);
}

TEST_F(ProvidersTest, TwoRequestsShareServicesRecognizersAndDataButGetTheirOwnEngines) {
    add_window({.title = "Norvane", .client_size = {1920, 1080}, .foreground = true});
    const auto first = get_scanner_engine_dep();
    const auto second = get_scanner_engine_dep();
    EXPECT_NE(first, second);
    EXPECT_NE(get_delivery_claimer_engine_dep(), get_delivery_claimer_engine_dep());
    EXPECT_EQ(get_scanner_context_dep().attr_recognizer, get_scanner_context_dep().attr_recognizer);
    EXPECT_EQ(get_static_game_data(), get_static_game_data());
    EXPECT_NE(get_static_data_service(), get_static_data_service());
}

TEST_F(ProvidersTest, PageFlipSettingChoosesTheGridEngineOfTheNextRequest) {
    add_window({.title = "Norvane", .client_size = {1920, 1080}, .foreground = true});
    auto manager = get_user_setting_manager_dep();
    EXPECT_EQ(manager->settings_file(), fs::weakly_canonical(environment_.config_path));
    settings::UserSetting setting = manager->get_user_setting();
    setting.auto_page_flip = false;
    manager->update_from_user_setting(setting);
    auto engine = get_scanner_engine_dep();
    EXPECT_EQ(dynamic_cast<scanner::DraggableScannerEngine*>(engine.get()), nullptr);
    EXPECT_NE(engine, nullptr);

    setting.auto_page_flip = true;
    manager->update_from_user_setting(setting);
    EXPECT_NE(dynamic_cast<scanner::DraggableScannerEngine*>(get_scanner_engine_dep().get()), nullptr);
}

TEST_F(ProvidersTest, SettingsManagerIsOnePerFileWhateverTheSpelling) {
    const fs::path dir = environment_.scratch_dir / "per-path";
    fs::create_directories(dir / "real");
    // Systems that cannot make directory links (Wine) still check every other spelling.
    std::error_code link_error;
    fs::create_directory_symlink(dir / "real", dir / "link", link_error);
    const bool linked = !link_error;
    const auto absolute = get_user_setting_manager_at(dir / "real" / "config.json");
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    const auto relative = get_user_setting_manager_at("real/config.json");
    const auto dotted =
        get_user_setting_manager_at(linked ? "./link/../real/config.json" : "./real/../real/config.json");
    const auto through_link = linked ? get_user_setting_manager_at("link/config.json") : absolute;
    fs::current_path(previous);
    EXPECT_EQ(absolute, relative);
    EXPECT_EQ(absolute, dotted);
    EXPECT_EQ(absolute, through_link);
    EXPECT_NE(absolute, get_user_setting_manager_at(dir / "other.json"));
    EXPECT_EQ(default_user_setting_manager(), get_user_setting_manager_dep());
}

TEST_F(ProvidersTest, ProfileNeedsTheGameWindow) {
    EXPECT_THROW((void)get_resolution_profile_dep(), core::WindowNotFoundError);
    const auto handle = add_window({.title = "Norvane", .client_size = {2560, 1440}});
    EXPECT_EQ(get_resolution_profile_dep()->RESOLUTION(), (core::Size{1920, 1080}));
    // A minimised window's empty client area cannot be laid out.
    desktop_.set_client_size(handle, {0, 0});
    EXPECT_THROW((void)get_resolution_profile_dep(), std::invalid_argument);
}

class GuardsTest : public ProvidersTest {
protected:
    window::WindowManager& game() { return *get_game_window_manager(); }
    window::WindowManager& webview() { return *get_webview_window_manager(); }
    platform::WindowHandle add_ui_window(bool foreground) {
        return add_window({.title = config::get_webview_title(), .foreground = foreground});
    }
};

TEST_F(GuardsTest, MissingGameWindowFailsWithItsMessage) {
    gemsight::testing::LogCapture log;
    add_ui_window(true);
    EXPECT_NO_THROW(require_game_or_webview_is_active(game(), webview()));
    try {
        require_game_window_exists(game());
        FAIL() << "expected WindowNotFoundError";
    } catch (const core::WindowNotFoundError& e) {
        EXPECT_STREQ(e.what(),
                     "Target window not found. Tried titles: Norvane 未检测到Norvane窗口，无法执行操作。");
    }
    EXPECT_TRUE(log.contains(logging::LogLevel::ERROR, "未检测到Norvane窗口，无法执行操作。"));
}

TEST_F(GuardsTest, NeitherWindowInFrontFailsListingBothTitles) {
    add_window({.title = "Norvane"});
    add_ui_window(false);
    desktop_.lose_foreground();
    const std::string expected = "Target window not active. Tried titles: Norvane, " +
                                 config::get_webview_title() +
                                 " 前台窗口不是Norvane或 WebView，无法执行操作。";
    for (const auto source : {RequestSource::other, RequestSource::ui_page}) {
        try {
            require_game_or_webview_is_active(game(), webview(), source);
            FAIL() << "expected WindowNotActiveError";
        } catch (const core::WindowNotActiveError& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST_F(GuardsTest, GameInFrontPasses) {
    add_window({.title = "Norvane", .foreground = true});
    EXPECT_NO_THROW(require_game_or_webview_is_active(game(), webview()));
    EXPECT_NO_THROW(require_game_window_exists(game()));
}

TEST_F(GuardsTest, PageRequestCountsAsTheUiOnlyWithoutAUiWindow) {
    add_window({.title = "Norvane"});
    desktop_.lose_foreground();
    EXPECT_NO_THROW(require_game_or_webview_is_active(game(), webview(), RequestSource::ui_page));
    EXPECT_THROW(require_game_or_webview_is_active(game(), webview(), RequestSource::other),
                 core::WindowNotActiveError);
}

} // namespace
} // namespace gemsight::wiring
