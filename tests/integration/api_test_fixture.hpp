// The real server with the API's route groups over the process's providers, and the simulated game
// hosted on a fake desktop that the providers use instead of the native one.
#pragma once

#include "api/report_routes.hpp"
#include "api/settings_routes.hpp"
#include "api/static_data_routes.hpp"
#include "api/system_routes.hpp"
#include "api/task_routes.hpp"
#include "api/wired_routes.hpp"
#include "config/version.hpp"
#include "http_test_client.hpp"
#include "server/http_server.hpp"
#include "services/audio_service.hpp"
#include "support/task_test_support.hpp"
#include "unit/engines/engine_sim_fixture.hpp"
#include "wiring/process_environment.hpp"
#include "wiring/service_providers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gemsight::integration {

inline constexpr const char* kUiOrigin = "http://localhost:325";
inline constexpr const char* kDevOrigin = "http://localhost:5173";

// The event stream's lines as the publisher received them.
class PublishedEvents {
public:
    void publish(std::string line) {
        {
            const std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        changed_.notify_all();
    }
    [[nodiscard]] std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    [[nodiscard]] std::vector<nlohmann::json> of_type(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : lines()) {
            auto message = nlohmann::json::parse(line);
            if (message.at("type") == type) {
                out.push_back(std::move(message));
            }
        }
        return out;
    }
    bool wait_for_type(const std::string& type, std::size_t count = 1,
                       std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            std::size_t n = 0;
            for (const auto& line : lines_) {
                n += nlohmann::json::parse(line).at("type") == type ? 1 : 0;
            }
            return n >= count;
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// Built once per process (ctest runs each test in a process of its own): the game, the providers'
// environment, the server.
struct ApiWorld {
    testing::SettingsDir settings_dir;
    tool::SimSession session{
        testing::sim_world(), {.seed = 31, .count = 60, .ticket_after = 1000}, settings_dir.path()};
    std::shared_ptr<services::NullAudioService> audio = std::make_shared<services::NullAudioService>();
    PublishedEvents events;
    std::atomic<int> ui_window_closed{0};
    // The scan reports of this process, removed at its end.
    std::filesystem::path reports_dir =
        std::filesystem::temp_directory_path() / ("gemsight-api-reports-" + std::to_string(::getpid()));
    std::unique_ptr<server::HttpServer> server;

    static ApiWorld& get() {
        static ApiWorld world;
        return world;
    }

    [[nodiscard]] std::uint16_t port() const { return server->port(); }
    [[nodiscard]] platform::fake::FakeDesktop& desktop() { return session.desktop(); }

private:
    ApiWorld() {
        wiring::set_process_environment({
            .make_desktop =
                [this] {
                    return std::shared_ptr<platform::Desktop>(&session.desktop(), [](platform::Desktop*) {});
                },
            .make_audio_service = [this] { return audio; },
            .config_path = settings_dir.path(),
            .reports_dir = reports_dir,
        });
        wiring::set_event_publisher([this](std::string line) { events.publish(std::move(line)); });
        wiring::set_ui_window_closer([this] { ++ui_window_closed; });

        server::Router api_tree;
        api_tree.include("/config", api::make_settings_routes(api::wired_settings_route_deps()));
        api_tree.include("", api::make_task_routes(api::wired_task_route_deps({kUiOrigin, kDevOrigin})));
        api_tree.include("/static", api::make_static_data_routes(api::wired_static_data_route_deps()));
        api_tree.include("", api::make_system_routes({
                                 .version = [] { return std::optional<std::string>("9.9.9"); },
                                 .exit_application = [] { wiring::get_system_service()->exit_application(); },
                                 .logs_dir = [] { return std::filesystem::temp_directory_path(); },
                                 .open_folder = [](const std::filesystem::path&) {},
                             }));
        api_tree.include("", api::make_report_routes(api::wired_report_route_deps({kUiOrigin, kDevOrigin})));
        server::Router routes;
        routes.include("/api", api_tree);
        server::ServerOptions options;
        options.cors_origins = {kUiOrigin, kDevOrigin};
        server = std::make_unique<server::HttpServer>(options, std::move(routes));
        server->start();
    }
    ~ApiWorld() {
        if (server) {
            server->stop();
        }
        std::error_code ignored;
        std::filesystem::remove_all(reports_dir, ignored);
    }
};

class ApiTest : public ::testing::Test {
protected:
    ApiWorld& world_ = ApiWorld::get();
    test_support::HttpTestClient client_{world_.port()};
    test_support::LogWatch log_{logging::LogLevel::DEBUG};

    // The game window leaves the foreground; the UI window (when `with_ui_window`) is then in front.
    void put_game_in_background(bool with_ui_window) {
        if (with_ui_window) {
            ui_window_ =
                world_.desktop().add_window({.title = config::get_webview_title(), .foreground = true});
        } else {
            world_.desktop().lose_foreground();
        }
    }
    void TearDown() override {
        if (ui_window_ != 0) {
            world_.desktop().remove_window(ui_window_);
        }
    }
    platform::WindowHandle ui_window_ = 0;
};

} // namespace gemsight::integration
