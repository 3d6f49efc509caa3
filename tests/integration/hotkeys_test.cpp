// The hotkeys end to end: a key fired through the test facility posts to a real local server.
#include "hotkeys/bind_hotkeys.hpp"

#include "hotkeys/hotkey_client.hpp"
#include "logging/log_core.hpp"
#include "platform/fake/fake_hotkey_facility.hpp"
#include "server/http_server.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::hotkeys {
namespace {

using logging::LogLevel;
using namespace std::chrono_literals;

class LogCapture {
public:
    LogCapture() : id_(logging::log_core().add_sink(sink_, LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<logging::LogRecord> records() const { return sink_->records(); }
    // What the hotkeys logged at `level`; the stub server's access lines, which may arrive at any
    // moment, are left out.
    [[nodiscard]] std::vector<std::string> messages(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& record : records()) {
            if (record.level == level &&
                record.location.file_path.find("src/hotkeys/") != std::string::npos) {
                out.push_back(record.message);
            }
        }
        return out;
    }
    [[nodiscard]] bool has(LogLevel level, const std::string& message) const {
        const auto all = records();
        return std::any_of(all.begin(), all.end(), [&](const logging::LogRecord& record) {
            return record.level == level && record.message == message;
        });
    }

private:
    std::shared_ptr<logging::testing_support::CapturingSink> sink_ =
        std::make_shared<logging::testing_support::CapturingSink>();
    logging::SinkId id_;
};

struct ReceivedRequest {
    std::string path;
    std::string body;
    std::optional<std::string> content_type;
};

// A local server with stub routes for every endpoint the hotkeys call; records what arrives.
class StubApi {
public:
    StubApi() : server_(server::ServerOptions{.host = "127.0.0.1", .port = 0}, routes()) { server_.start(); }
    ~StubApi() {
        release_blocked();
        server_.stop();
    }
    StubApi(const StubApi&) = delete;
    StubApi& operator=(const StubApi&) = delete;

    [[nodiscard]] std::uint16_t port() const { return server_.port(); }
    [[nodiscard]] config::ServerConfig config(bool dev_mode = false) const {
        config::ServerConfig config;
        config.api_host = "127.0.0.1";
        config.api_port = port();
        config.dev_mode = dev_mode;
        return config;
    }
    [[nodiscard]] std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // /api/toggle_scanning answers 404 with the not-active detail from now on.
    void refuse_toggles() { refuse_toggles_ = true; }
    // /api/exit waits until release_blocked() from now on.
    void block_exit() { block_exit_ = true; }
    void release_blocked() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }

private:
    server::Router routes() {
        server::Router router;
        const auto record = [this](const server::Request& request) {
            std::lock_guard lock(mutex_);
            const auto type = request.headers.get("Content-Type");
            received_.push_back(
                {request.path, request.body, type ? std::optional<std::string>(*type) : std::nullopt});
        };
        for (const char* path : {"/api/recognize_once", "/api/take_and_save_screenshot"}) {
            router.post(path, [record](const server::Request& request) {
                record(request);
                return server::Response::null_json();
            });
        }
        router.post("/api/toggle_scanning", [this, record](const server::Request& request) {
            record(request);
            if (refuse_toggles_) {
                return server::Response::detail(404, "Target window not active. Tried titles: Norvane");
            }
            return server::Response::json({{"status", "started"}});
        });
        router.post("/api/exit",
                    [this, record](const server::Request& request) {
                        record(request);
                        if (block_exit_) {
                            std::unique_lock lock(mutex_);
                            released_cv_.wait(lock, [this] { return released_; });
                        }
                        return server::Response::null_json();
                    },
                    {.execution = server::Execution::worker_pool});
        return router;
    }

    mutable std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    std::atomic<bool> refuse_toggles_{false};
    std::atomic<bool> block_exit_{false};
    std::vector<ReceivedRequest> received_;
    server::HttpServer server_;
};

TEST(BindHotkeys, BindsTheFourKeysInOrderAndTheDebugKeyOnlyInDevelopmentMode) {
    StubApi api;
    {
        auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
        LogCapture capture;
        {
            HotkeyBinding binding(api.config(false), facility);
            EXPECT_EQ(facility->bound_keys(), (std::vector<std::string>{"[", "]", "\\", "alt+delete"}));
            EXPECT_FALSE(facility->press("="));
            EXPECT_TRUE(capture.has(LogLevel::INFO, "全局热键已注册"));
        }
        EXPECT_TRUE(facility->bound_keys().empty());
        EXPECT_TRUE(capture.has(LogLevel::INFO, "全局热键已注销"));
        EXPECT_FALSE(capture.has(LogLevel::DEBUG, "开发模式下，启用截图调试热键 `=`"));
    }
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    LogCapture capture;
    HotkeyBinding binding(api.config(true), facility);
    EXPECT_EQ(facility->bound_keys(), (std::vector<std::string>{"[", "]", "\\", "alt+delete", "="}));
    const auto debug = capture.messages(LogLevel::DEBUG);
    const auto dev_line = std::find(debug.begin(), debug.end(), "开发模式下，启用截图调试热键 `=`");
    EXPECT_NE(dev_line, debug.end());
}

TEST(BindHotkeys, EachKeyPostsItsRequestAndBodyAndLogsItsLines) {
    struct Case {
        std::string key;
        std::string path;
        std::optional<nlohmann::ordered_json> body;
        std::string info_line;
    };
    const std::vector<Case> cases = {
        {"[", "/api/recognize_once", std::nullopt, "检测到 \"[\" 键，开始识别基质"},
        {"]", "/api/toggle_scanning", nlohmann::ordered_json{{"task_type", "essence"}},
         "检测到 \"]\" 键，切换自动点击状态"},
        {"\\", "/api/toggle_scanning", nlohmann::ordered_json{{"task_type", "delivery_claim"}},
         "检测到 \"\\\" 键，切换自动抢单状态"},
        {"alt+delete", "/api/exit", std::nullopt, "检测到 \"alt+delete\"，正在退出程序..."},
        {"=", "/api/take_and_save_screenshot",
         nlohmann::ordered_json{
             {"should_focus", true}, {"post_process", true}, {"title", "Debug"}, {"format", "png"}},
         "检测到 \"=\" 键，正在保存调试截图..."},
    };
    StubApi api;
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    HotkeyBinding binding(api.config(true), facility);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        LogCapture capture;
        ASSERT_TRUE(facility->press(c.key));
        EXPECT_NE(facility->last_handler_thread(), std::this_thread::get_id());

        const auto received = api.received();
        ASSERT_EQ(received.size(), i + 1);
        EXPECT_EQ(received.back().path, c.path);
        if (c.body) {
            EXPECT_EQ(received.back().body, c.body->dump()); // key order as written
            EXPECT_EQ(received.back().content_type, "application/json");
        } else {
            EXPECT_EQ(received.back().body, "");
            EXPECT_EQ(received.back().content_type, std::nullopt);
        }

        const std::string url = "http://127.0.0.1:" + std::to_string(api.port()) + c.path;
        EXPECT_EQ(capture.messages(LogLevel::INFO), std::vector<std::string>{c.info_line});
        EXPECT_EQ(capture.messages(LogLevel::DEBUG), (std::vector<std::string>{
                                                         "检测到热键 \"" + c.key + "\" 被按下。",
                                                         "成功发送请求到 " + url,
                                                         "热键 \"" + c.key + "\" 处理完成。",
                                                     }));
        EXPECT_TRUE(capture.messages(LogLevel::WARNING).empty());
    }
}

TEST(BindHotkeys, ARefusedRequestIsAWarningWithStatusAndBody) {
    StubApi api;
    api.refuse_toggles();
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    HotkeyBinding binding(api.config(), facility);
    LogCapture capture;
    ASSERT_TRUE(facility->press("]"));
    const std::string url = "http://127.0.0.1:" + std::to_string(api.port()) + "/api/toggle_scanning";
    EXPECT_EQ(capture.messages(LogLevel::WARNING),
              std::vector<std::string>{"Hotkey ']' 发送请求到 " + url +
                                       " 后发生错误：404, 响应内容: "
                                       R"({"detail":"Target window not active. Tried titles: Norvane"})"});
    EXPECT_TRUE(capture.has(LogLevel::DEBUG, "热键 \"]\" 处理完成。"));
}

TEST(BindHotkeys, ARefusedConnectionIsAWarningNamingKeyAndUrl) {
    config::ServerConfig config;
    {
        StubApi gone; // a port that was just free and has no listener now
        config = gone.config();
    }
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    HotkeyBinding binding(config, facility);
    LogCapture capture;
    ASSERT_TRUE(facility->press("["));
    const std::string url = "http://127.0.0.1:" + std::to_string(config.api_port) + "/api/recognize_once";
    EXPECT_EQ(capture.messages(LogLevel::WARNING),
              std::vector<std::string>{"Hotkey '[' 发送请求到 " + url + " 失败: Connection refused"});
}

TEST(BindHotkeys, AnAnswerSlowerThanTheTimeLimitIsAWarningAndTheKeyReturns) {
    StubApi api;
    api.block_exit();
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    HotkeyBinding binding(api.config(), facility, 200ms);
    LogCapture capture;
    ASSERT_TRUE(facility->press("alt+delete")); // returns although the server never answers
    const std::string url = "http://127.0.0.1:" + std::to_string(api.port()) + "/api/exit";
    EXPECT_EQ(
        capture.messages(LogLevel::WARNING),
        std::vector<std::string>{"Hotkey 'alt+delete' 发送请求到 " + url + " 失败: timed out after 0.2 s"});
    api.release_blocked();
}

TEST(BindHotkeys, LeavingClosesTheSharedClientBeforeTheKeysGo) {
    StubApi api;
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    std::shared_ptr<HotkeyClient> client;
    {
        HotkeyBinding binding(api.config(), facility);
        client = get_hotkey_client();
        EXPECT_EQ(client->base_url(), "http://127.0.0.1:" + std::to_string(api.port()) + "/api");
    }
    LogCapture capture;
    client->post("recognize_once"); // a key pressed in the gap, or by no key at all
    EXPECT_EQ(capture.messages(LogLevel::WARNING),
              std::vector<std::string>{"HotkeyClient 发送请求到 " + client->base_url() +
                                       "/recognize_once 失败: the client has been closed"});
    EXPECT_TRUE(api.received().empty());

    // A new binding starts with an open client of its own.
    HotkeyBinding again(api.config(), facility);
    EXPECT_NE(get_hotkey_client(), client);
    ASSERT_TRUE(facility->press("["));
    EXPECT_EQ(api.received().size(), 1U);
}

TEST(BindHotkeys, AKeyHeldByAnotherProgramOnlyWarnsAndTheOthersBind) {
    StubApi api;
    auto facility = std::make_shared<platform::fake::FakeHotkeyFacility>();
    facility->refuse("]");
    LogCapture capture;
    HotkeyBinding binding(api.config(), facility);
    EXPECT_EQ(facility->bound_keys(), (std::vector<std::string>{"[", "\\", "alt+delete"}));
    EXPECT_TRUE(capture.has(LogLevel::WARNING, "热键 \"]\" 已被其他程序占用，无法注册"));
    EXPECT_TRUE(capture.has(LogLevel::INFO, "全局热键已注册"));
}

} // namespace
} // namespace gemsight::hotkeys
