// The automation routes with scripted engines on a fake desktop: which requests count as the UI
// page's, the guards' order, both engines built on a toggle, and the answers for bad bodies.
#include "api/task_routes.hpp"

#include "core/errors.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "server/http_error.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace gemsight::api {
namespace {

server::Request request_with(std::vector<std::pair<std::string, std::string>> headers,
                             std::string body = {}) {
    server::Request request;
    request.method = server::Method::POST;
    for (auto& [name, value] : headers) {
        request.headers.add(std::move(name), std::move(value));
    }
    request.body = std::move(body);
    return request;
}

TEST(UiPageRequest, OwnOriginOrAListedOneCountsAsThePage) {
    const std::vector<std::string> ui_origins{"http://localhost:325", "http://localhost:5173/"};
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        bool from_page;
    };
    const std::vector<Case> cases{
        {{{"Host", "localhost:325"}}, false}, // no Origin: hotkeys, scripts
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "http://127.0.0.1:4000"}},
         true}, // the page this server served
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "http://localhost:5173"}}, true}, // the development server
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "http://localhost:325"}}, true},
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "http://evil.example"}}, false},
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "http://127.0.0.1:4001"}}, false},
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "null"}}, false},
        {{{"Host", "127.0.0.1:4000"}, {"Origin", "http://LOCALHOST:325"}}, false}, // not a serialised origin
    };
    for (const auto& [headers, from_page] : cases) {
        EXPECT_EQ(is_ui_page_request(request_with(headers), ui_origins), from_page) << headers.back().second;
    }
}

class CountingEngine final : public core::AutomationEngine {
public:
    void execute(core::StopEvent& stop_event) override {
        while (!stop_event.is_set()) {
            std::this_thread::yield();
        }
    }
};

class TaskRoutesTest : public ::testing::Test {
protected:
    TaskRoutesTest() {
        deps_.scanner_service = [this] { return service_; };
        deps_.game_window_manager = [this] { return game_; };
        deps_.webview_window_manager = [this] { return webview_; };
        deps_.resolution_profile = [this] {
            ++profiles_built_;
            return layout::build_resolution_profile(1920, 1080);
        };
        deps_.scanner_engine = [this](const TaskRouteDeps::Profile& profile) {
            ++grid_built_;
            profiles_used_.push_back(profile);
            return std::make_shared<CountingEngine>();
        };
        deps_.one_time_recognition_engine = [](const TaskRouteDeps::Profile&) {
            return std::make_shared<CountingEngine>();
        };
        deps_.delivery_claimer_engine =
            [this](const TaskRouteDeps::Profile& profile) -> std::shared_ptr<core::AutomationEngine> {
            ++delivery_built_;
            profiles_used_.push_back(profile);
            if (delivery_fails_) {
                throw std::runtime_error("window has no client area");
            }
            return std::make_shared<CountingEngine>();
        };
        routes_ = make_task_routes(deps_);
    }
    ~TaskRoutesTest() override { service_->stop_scan(); }

    server::Response call(const std::string& path, std::string body = {}) {
        const auto match = routes_.match(server::Method::POST, path);
        EXPECT_EQ(match.kind, server::RouteMatch::Kind::found) << path;
        EXPECT_EQ(match.route->options.execution, server::Execution::worker_pool) << path;
        const server::Request request = request_with({{"Host", "localhost:325"}}, std::move(body));
        try {
            return match.route->handler(request);
        } catch (...) {
            return server::response_for_exception(std::current_exception(), request);
        }
    }

    std::shared_ptr<platform::fake::FakeDesktop> desktop_ = std::make_shared<platform::fake::FakeDesktop>();
    std::shared_ptr<window::WindowManager> game_ =
        std::make_shared<window::WindowManager>(desktop_, std::vector<std::string>{"Norvane"});
    std::shared_ptr<window::WindowManager> webview_ =
        std::make_shared<window::WindowManager>(desktop_, std::vector<std::string>{"Gemsight"});
    std::shared_ptr<services::ScannerService> service_ = std::make_shared<services::ScannerService>();
    TaskRouteDeps deps_;
    server::Router routes_;
    std::atomic<int> grid_built_{0};
    std::atomic<int> delivery_built_{0};
    std::atomic<int> profiles_built_{0};
    std::vector<TaskRouteDeps::Profile> profiles_used_;
    bool delivery_fails_ = false;
};

TEST_F(TaskRoutesTest, ToggleBuildsBothEnginesAlsoWhenItOnlyStops) {
    desktop_->add_window({.title = "Norvane", .foreground = true});
    EXPECT_EQ(call("/toggle_scanning", R"({"task_type": "delivery_claim"})").body, "null");
    EXPECT_TRUE(service_->is_running());
    EXPECT_EQ(call("/toggle_scanning", R"({"task_type": "essence"})").body, "null");
    EXPECT_FALSE(service_->is_running());
    EXPECT_EQ(grid_built_, 2);
    EXPECT_EQ(delivery_built_, 2);
}

// Within one request each provider runs once: the toggle's two candidates share the one layout the
// request built for the window's size (measuring it once), not one layout each.
TEST_F(TaskRoutesTest, ToggleBuildsTheResolutionProfileOncePerRequest) {
    desktop_->add_window({.title = "Norvane", .foreground = true});
    ASSERT_EQ(call("/toggle_scanning", R"({"task_type": "delivery_claim"})").body, "null");
    EXPECT_EQ(profiles_built_, 1);
    ASSERT_EQ(profiles_used_.size(), 2U);
    EXPECT_NE(profiles_used_[0], nullptr);
    EXPECT_EQ(profiles_used_[0], profiles_used_[1]);
    ASSERT_EQ(call("/toggle_scanning", R"({"task_type": "essence"})").body, "null");
    EXPECT_EQ(profiles_built_, 2);
    ASSERT_EQ(call("/start_scanning").status, 200);
    EXPECT_EQ(profiles_built_, 3);
    service_->stop_scan();
}

TEST_F(TaskRoutesTest, FailingEngineConstructionAnswers500AndTheTaskGoesOn) {
    desktop_->add_window({.title = "Norvane", .foreground = true});
    ASSERT_EQ(call("/start_scanning").status, 200);
    delivery_fails_ = true;
    const auto reply = call("/toggle_scanning", R"({"task_type": "essence"})");
    EXPECT_EQ(reply.status, 500);
    EXPECT_TRUE(service_->is_running());
}

TEST_F(TaskRoutesTest, GuardsRunFirstThenTheBodyIsRead) {
    // No window at all: the foreground guard answers before anything else, bad body or not.
    EXPECT_EQ(call("/toggle_scanning", "{").status, 404);
    desktop_->add_window({.title = "Gemsight", .foreground = true});
    const auto missing = call("/toggle_scanning", "{");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("Target window not found"), std::string::npos);
    EXPECT_EQ(grid_built_, 0);

    desktop_->add_window({.title = "Norvane", .foreground = true});
    const auto invalid = call("/toggle_scanning", R"({"task_type": "fishing"})");
    EXPECT_EQ(invalid.status, 422);
    const auto problem = nlohmann::json::parse(invalid.body).at("detail").at(0);
    EXPECT_EQ(problem.at("loc"), (nlohmann::json{"body", "task_type"}));
    EXPECT_EQ(problem.at("type"), "enum");
    EXPECT_EQ(grid_built_, 0);
    EXPECT_FALSE(service_->is_running());
}

} // namespace
} // namespace gemsight::api
