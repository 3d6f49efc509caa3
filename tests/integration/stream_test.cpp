// The log and event streams against the real server: replay, batching, vanishing clients, filtering.
#include "api/stream_routes.hpp"

#include "http_test_client.hpp"
#include "logging/log_core.hpp"
#include "logging/logger.hpp"
#include "server/http_server.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace gemsight::api {
namespace {

using test_support::HttpTestClient;
using test_support::UpgradeRefused;
using test_support::WebSocketTestClient;

constexpr const char* kUiOrigin = "http://localhost:5173";

std::string strip_sgr(const std::string& text) {
    static const std::regex sgr("\x1b\\[[0-9;]*m");
    return std::regex_replace(text, sgr, "");
}

// The lines of a frame without their colours; every record text ends in a line break.
std::vector<std::string> plain_lines(const std::string& frame) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < frame.size()) {
        const std::size_t end = frame.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "a record text without its line break";
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(strip_sgr(frame.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

bool ends_with(const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// Frames received until one holds a line ending in `last`, in order.
std::vector<std::string> frames_until(WebSocketTestClient& client, const std::string& last) {
    std::vector<std::string> frames;
    while (auto frame = client.receive()) {
        frames.push_back(*frame);
        const auto lines = plain_lines(*frame);
        if (std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& l) { return ends_with(l, last); })) {
            return frames;
        }
    }
    ADD_FAILURE() << "the stream ended before \"" << last << "\"";
    return frames;
}

std::vector<std::string> all_lines(const std::vector<std::string>& frames) {
    std::vector<std::string> lines;
    for (const auto& frame : frames) {
        for (auto& line : plain_lines(frame)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The server with both streams, over services of the test's own; the log stream is open at INFO.
class StreamServer : public ::testing::Test {
protected:
    void SetUp() override { logging::remove_default_sink(); }

    void start(
        std::shared_ptr<services::LogService> log_service = std::make_shared<services::LogService>(),
        std::shared_ptr<services::EventService> event_service = std::make_shared<services::EventService>()) {
        log_service_ = std::move(log_service);
        event_service_ = std::move(event_service);
        server::Router api;
        api.get("/version", [](const server::Request&) { return server::Response::json("1.0.0"); });
        api.post("/touch", [](const server::Request&) { return server::Response::null_json(); });
        server::Router routes;
        routes.include("/api", api);
        routes.include("/ws", make_stream_routes({.log_service = [this] { return log_service_; },
                                                  .event_service = [this] { return event_service_; }}));
        server::ServerOptions options;
        options.cors_origins = {kUiOrigin};
        server_ = std::make_unique<server::HttpServer>(options, routes);
        server_->add_startup_hook([this](server::HttpServer&) {
            log_scope_ = log_service_->scope(logging::LogLevel::INFO);
            event_scope_ = event_service_->scope();
        });
        server_->add_shutdown_hook([this](server::HttpServer&) {
            event_scope_.leave();
            log_scope_.leave();
        });
        server_->start();
    }

    void TearDown() override {
        if (server_) {
            server_->stop();
        }
    }

    // Waits until every line logged so far has been broadcast.
    void settle() { ASSERT_TRUE(log_service_->broadcaster().wait_until_idle(std::chrono::seconds(30))); }

    // A client that has received its own connection line, so everything after is live.
    std::unique_ptr<WebSocketTestClient> connected_client() {
        auto client = std::make_unique<WebSocketTestClient>(port(), "/ws/logs");
        frames_until(*client, "WebSocket 日志连接已建立。");
        return client;
    }

    [[nodiscard]] std::uint16_t port() const { return server_->port(); }

    std::shared_ptr<services::LogService> log_service_;
    std::shared_ptr<services::EventService> event_service_;
    services::StreamScope log_scope_;
    services::StreamScope event_scope_;
    std::unique_ptr<server::HttpServer> server_;
};

TEST_F(StreamServer, LateClientFirstReceivesExactlyTheLastThousandRecordsThenLiveOnes) {
    start();
    const auto& log = logging::logger();
    for (int i = 0; i < 1500; ++i) {
        log.info("history record {}", i);
    }
    settle();

    WebSocketTestClient client(port(), "/ws/logs");
    const auto replay = plain_lines(*client.receive());
    ASSERT_EQ(replay.size(), 1000u);
    for (std::size_t i = 0; i < replay.size(); ++i) {
        ASSERT_TRUE(ends_with(replay[i], "history record " + std::to_string(500 + i))) << replay[i];
    }
    // Then its own connection line and whatever comes next, live.
    log.info("live record");
    const auto live = all_lines(frames_until(client, "live record"));
    ASSERT_GE(live.size(), 2u);
    EXPECT_TRUE(ends_with(live.front(), "[INFO] WebSocket 日志连接已建立。")) << live.front();
}

TEST_F(StreamServer, FirstClientGetsNoReplayAndItsOwnConnectionLineFirst) {
    start();
    WebSocketTestClient client(port(), "/ws/logs");
    const auto first = plain_lines(*client.receive());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(ends_with(first[0], "WebSocket 日志连接已建立。"));
}

TEST_F(StreamServer, HundredQueuedRecordsGoOutAsFramesOf32_32_32And4) {
    // A long batch window, so only the size bound closes the first three batches however slow the
    // machine; the last one closes by time.
    start(std::make_shared<services::LogService>(32, 1.0, 1000));
    auto client = connected_client();
    const auto& log = logging::logger();
    for (int i = 0; i < 100; ++i) {
        log.info("batched record {}", i);
    }
    std::vector<std::size_t> sizes;
    for (const auto& frame : frames_until(*client, "batched record 99")) {
        sizes.push_back(plain_lines(frame).size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{32, 32, 32, 4}));
}

TEST_F(StreamServer, ClientVanishingMidBroadcastLeavesTheOthersReceivingEverything) {
    start();
    auto first = connected_client();
    auto vanishing = connected_client();
    auto third = connected_client();

    const auto& log = logging::logger();
    for (int i = 0; i < 600; ++i) {
        if (i == 300) {
            vanishing.reset(); // the socket closes without a closing handshake
        }
        log.info("vanish record {}", i);
    }
    log.info("after the vanish");
    for (auto* client : {first.get(), third.get()}) {
        // Its endpoint logs the departure, some time after it happened.
        std::vector<std::string> lines = all_lines(frames_until(*client, "after the vanish"));
        while (std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
            return ends_with(l, "WebSocket 日志连接已断开。");
        })) {
            for (auto& line : all_lines(frames_until(*client, "WebSocket 日志连接已断开。"))) {
                lines.push_back(std::move(line));
            }
        }
        std::vector<std::string> records;
        for (const auto& line : lines) {
            const auto at = line.find("vanish record ");
            if (at != std::string::npos) {
                records.push_back(line.substr(at));
            }
        }
        ASSERT_EQ(records.size(), 600u);
        for (int i = 0; i < 600; ++i) {
            ASSERT_EQ(records[static_cast<std::size_t>(i)], "vanish record " + std::to_string(i));
        }
    }
    // Received after the endpoint finished with the departed client, so it is no longer registered.
    log.info("still streaming");
    frames_until(*first, "still streaming");
    EXPECT_EQ(log_service_->broadcaster().connection_count(), 2u);
}

TEST_F(StreamServer, ServerAccessLinesAndRecordsBelowTheThresholdNeverReachTheStream) {
    start();
    auto capture = std::make_shared<logging::testing_support::CapturingSink>();
    const auto capture_id = logging::log_core().add_sink(capture, logging::LogLevel::TRACE);
    auto client = connected_client();

    EXPECT_EQ(HttpTestClient(port()).get("/api/version").status, 200);
    logging::logger().debug("a debug record");
    logging::logger().warning("the marker");
    const auto frames = frames_until(*client, "the marker");
    logging::log_core().remove_sink(capture_id);

    // The access line and the DEBUG record were logged, just not streamed.
    const auto records = capture->records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const logging::LogRecord& r) {
        return r.message.find("GET /api/version") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                            [](const logging::LogRecord& r) { return r.message == "a debug record"; }));
    for (const auto& line : all_lines(frames)) {
        EXPECT_EQ(line.find("GET /api/version"), std::string::npos) << line;
        EXPECT_EQ(line.find("a debug record"), std::string::npos) << line;
    }
    // The record texts carry the console colours: a green time stamp, the level's colour.
    const std::string& last = frames.back();
    EXPECT_EQ(last.rfind("\x1b[32m", 0), 0u) << "frame starts with the green time stamp";
    EXPECT_TRUE(ends_with(plain_lines(last).back(), "[WARNING] the marker"));
}

TEST_F(StreamServer, EventStreamReplaysTheLastThousandEventsAndBatchesAsNdjson) {
    start(std::make_shared<services::LogService>(),
          std::make_shared<services::EventService>(services::BroadcastSettings{.batch_timeout_s = 1.0}));
    for (int i = 0; i < 1200; ++i) {
        event_service_->publish(nlohmann::json{{"type", "page_done"}, {"page", i}}.dump() + "\n");
    }
    ASSERT_TRUE(event_service_->broadcaster().wait_until_idle(std::chrono::seconds(30)));

    WebSocketTestClient client(port(), "/ws/events", {{"Origin", kUiOrigin}});
    const auto replay = plain_lines(*client.receive());
    ASSERT_EQ(replay.size(), 1000u);
    EXPECT_EQ(nlohmann::json::parse(replay.front())["page"], 200);
    EXPECT_EQ(nlohmann::json::parse(replay.back())["page"], 1199);

    for (int i = 0; i < 100; ++i) {
        event_service_->publish(nlohmann::json{{"type", "essence_judged"}, {"index", i}}.dump()); // no "\n"
    }
    std::vector<std::size_t> sizes;
    int expected = 0;
    while (expected < 100) {
        const auto frame = client.receive();
        ASSERT_TRUE(frame);
        const auto lines = plain_lines(*frame);
        sizes.push_back(lines.size());
        for (const auto& line : lines) {
            const auto event = nlohmann::json::parse(line);
            EXPECT_EQ(event["index"], expected++);
        }
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{32, 32, 32, 4}));
}

TEST_F(StreamServer, StreamsRefuseForeignOriginsAndAcceptTheServersOwnPage) {
    start();
    const std::string own_page = "http://127.0.0.1:" + std::to_string(port());
    for (const char* target : {"/ws/logs", "/ws/events"}) {
        try {
            WebSocketTestClient foreign(port(), target, {{"Origin", "http://evil.example"}});
            ADD_FAILURE() << target << " accepted a foreign origin";
        } catch (const UpgradeRefused& refused) {
            EXPECT_EQ(refused.status(), 403) << target;
        }
        try {
            WebSocketTestClient other_port(port(), target, {{"Origin", "http://127.0.0.1:1"}});
            ADD_FAILURE() << target << " accepted another port's page";
        } catch (const UpgradeRefused& refused) {
            EXPECT_EQ(refused.status(), 403) << target;
        }
        EXPECT_NO_THROW(WebSocketTestClient(port(), target, {{"Origin", own_page}})) << target;
        EXPECT_NO_THROW(WebSocketTestClient(port(), target, {{"Origin", kUiOrigin}})) << target;
    }
    // The page opened at the server's own address may also change state.
    HttpTestClient http(port());
    EXPECT_EQ(http.post("/api/touch", "{}", {{"Origin", own_page}}).status, 200);
    EXPECT_EQ(http.post("/api/touch", "{}", {{"Origin", "http://127.0.0.1:1"}}).status, 403);
}

} // namespace
} // namespace gemsight::api
