// The real server on an ephemeral loopback port: routes, mounts, policy, WebSockets and the graceful stop.
#include "server/http_server.hpp"

#include "api/system_routes.hpp"
#include "core/errors.hpp"
#include "http_test_client.hpp"
#include "logging/log_core.hpp"
#include "server/validation.hpp"
#include "server/websocket.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iostream>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace gemsight::server {
namespace {

namespace fs = std::filesystem;
using test_support::HeaderList;
using test_support::HttpReply;
using test_support::HttpTestClient;
using test_support::WebSocketTestClient;

constexpr const char* kUiOrigin = "http://localhost:325";
constexpr const char* kDevOrigin = "http://localhost:5173";

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ScopedTempDir {
public:
    ScopedTempDir() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("gemsight_server_it_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~ScopedTempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Records every log record while alive.
class LogCapture {
public:
    LogCapture()
        : sink_(std::make_shared<logging::testing_support::CapturingSink>()),
          id_(logging::log_core().add_sink(sink_, logging::LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    [[nodiscard]] std::vector<logging::LogRecord> records() const { return sink_->records(); }
    [[nodiscard]] bool contains(std::string_view text) const {
        for (const auto& record : records()) {
            if (record.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::shared_ptr<logging::testing_support::CapturingSink> sink_;
    logging::SinkId id_;
};

// Keeps its clients in the registry and echoes what they send, so a reply proves the client is registered.
class EchoRegistry : public WebSocketRegistry {
public:
    void on_message(const std::shared_ptr<WebSocketConnection>& connection, std::string_view text) override {
        connection->send(std::string(text));
    }
};

// A handler that blocks on the worker pool until released, and says when it has started.
struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

class ServerFixture : public ::testing::Test {
protected:
    ScopedTempDir root_;
    std::shared_ptr<EchoRegistry> echo_clients_ = std::make_shared<EchoRegistry>();
    std::mutex events_mutex_;
    std::vector<std::string> events_;
    std::unique_ptr<HttpServer> server_;
    Gate gate_;
    std::atomic<bool> exit_called_{false};

    void record(std::string event) {
        std::lock_guard lock(events_mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> events() {
        std::lock_guard lock(events_mutex_);
        return events_;
    }

    Router build_routes() {
        Router api;
        api.include("",
                    api::make_system_routes({
                        .version = [] { return std::optional<std::string>("1.4.2"); },
                        .exit_application =
                            [this] {
                                exit_called_ = true;
                                server_->request_exit();
                            },
                        .logs_dir = [this] { return root_.path() / "logs"; },
                        .open_folder = [](const fs::path&) { throw std::runtime_error("no file manager"); },
                    }));
        api.get("/items/{item_id}", [](const Request& request) {
            return Response::json({{"item_id", std::string(*request.param("item_id"))},
                                   {"q", request.query_value("q").value_or("")}});
        });
        api.post("/toggle", [](const Request& request) {
            const auto body = parse_json_body(request);
            ValidationProblems problems;
            ObjectReader reader(body, problems);
            const auto task = reader.required_choice("task_type", {"essence", "delivery_claim"});
            problems.raise_if_any();
            return Response::json({{"task_type", *task}});
        });
        api.post("/missing_window",
                 [](const Request&) -> Response { throw core::WindowNotFoundError({"Norvane"}, ""); });
        api.get("/broken", [](const Request&) -> Response { throw std::logic_error("handler bug"); });
        api.post("/slow",
                 [this](const Request&) {
                     gate_.entered.set_value();
                     gate_.released.wait();
                     record("slow handler finished");
                     return Response::json("slow done");
                 },
                 {.execution = Execution::worker_pool});

        Router ws;
        ws.websocket("/echo", echo_clients_);
        Router routes;
        routes.include("/api", api);
        routes.include("/ws", ws);
        return routes;
    }

    void start_server(std::optional<fs::path> frontend = std::nullopt) {
        write_file(root_.path() / "resources/data/v2/Weapon.json", R"({"w1": {}})");
        write_file(root_.path() / "resources/assets/icon.png", "PNGDATA");
        write_file(root_.path() / "secret.txt", "top secret");
        ServerOptions options;
        options.cors_origins = {kUiOrigin, std::string(kDevOrigin) + "/"};
        options.mounts = {
            {"/api/data", root_.path() / "resources/data"},
            {"/api/assets", root_.path() / "resources/assets"},
            {"/api/images", root_.path() / "resources/images"},
        };
        server_ = std::make_unique<HttpServer>(options, build_routes());
        server_->add_startup_hook([this, frontend](HttpServer& server) {
            record("startup hook");
            if (frontend) {
                server.mount_frontend(*frontend);
            }
        });
        server_->add_shutdown_hook([this](HttpServer&) { record("shutdown hook"); });
        server_->start();
        ASSERT_NE(server_->port(), 0);
    }

    void TearDown() override {
        if (server_) {
            server_->stop();
        }
    }

    [[nodiscard]] std::uint16_t port() const { return server_->port(); }
};

TEST_F(ServerFixture, SystemRoutesAnswerOverKeepAliveConnection) {
    start_server();
    HttpTestClient client(port());
    const HttpReply version = client.get("/api/version");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.json(), "1.4.2");
    EXPECT_EQ(version.header("Content-Type"), "application/json");
    EXPECT_TRUE(version.keep_alive);

    // The same connection serves the next request.
    const HttpReply item = client.get("/api/items/a%2Fb?q=x%20y");
    EXPECT_EQ(item.status, 200);
    EXPECT_EQ(item.json(), (nlohmann::json{{"item_id", "a/b"}, {"q", "x y"}}));

    const HttpReply logs = client.post("/api/open_logs_folder");
    EXPECT_EQ(logs.status, 500);
    EXPECT_EQ(logs.body, "Internal Server Error");
    EXPECT_EQ(logs.header("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(ServerFixture, ErrorsMapToStatusAndBodyShapes) {
    start_server();
    struct Case {
        const char* method;
        const char* target;
        std::string body;
        int status;
        std::string expected_body;
    };
    const Case cases[] = {
        {"GET", "/api/nothing", "", 404, R"({"detail":"Not Found"})"},
        {"POST", "/api/version", "", 405, R"({"detail":"Method Not Allowed"})"},
        {"POST", "/api/missing_window", "", 404,
         R"({"detail":"Target window not found. Tried titles: Norvane"})"},
        {"GET", "/api/broken", "", 500, "Internal Server Error"},
        {"POST", "/api/toggle", R"({"task_type": "essence"})", 200, R"({"task_type":"essence"})"},
    };
    HttpTestClient client(port());
    for (const auto& c : cases) {
        const HttpReply reply = client.request(c.method, c.target, c.body);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target;
        EXPECT_EQ(reply.body, c.expected_body) << c.method << " " << c.target;
    }
    EXPECT_EQ(client.request("POST", "/api/version").header("Allow"), "GET");
}

TEST_F(ServerFixture, InvalidBodiesAnswer422WithProblemList) {
    start_server();
    HttpTestClient client(port());
    for (const std::string body : {R"({"task_type": "fishing"})", R"({"task_type": )", "", "[1]", "{}"}) {
        const HttpReply reply = client.post("/api/toggle", body);
        ASSERT_EQ(reply.status, 422) << body;
        const auto detail = reply.json().at("detail");
        ASSERT_TRUE(detail.is_array()) << body;
        ASSERT_FALSE(detail.empty()) << body;
        for (const auto& problem : detail) {
            EXPECT_TRUE(problem.contains("loc") && problem.contains("msg") && problem.contains("type"))
                << body;
            EXPECT_EQ(problem.at("loc").at(0), "body") << body;
        }
    }
}

TEST_F(ServerFixture, StaticMountsServeFilesAndRefuseEscapes) {
    start_server();
    HttpTestClient client(port());
    const HttpReply data = client.get("/api/data/v2/Weapon.json");
    EXPECT_EQ(data.status, 200);
    EXPECT_EQ(data.body, R"({"w1": {}})");
    EXPECT_EQ(data.header("Content-Type"), "application/json");
    const HttpReply icon = client.get("/api/assets/icon.png");
    EXPECT_EQ(icon.header("Content-Type"), "image/png");
    EXPECT_EQ(icon.body, "PNGDATA");

    for (const char* target : {"/api/data/../../secret.txt", "/api/data/v2/%2e%2e/%2e%2e/secret.txt",
                               "/api/data/..%2f..%2fsecret.txt", "/api/data/..%5c..%5csecret.txt",
                               "/api/data/v2/Weapon.json%00.png", "/api/data/v2", "/api/data/v2/nope.json",
                               "/api/images/anything.png"}) {
        const HttpReply reply = client.get(target);
        EXPECT_EQ(reply.status, 404) << target;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos) << target;
    }
    EXPECT_EQ(client.request("DELETE", "/api/data/v2/Weapon.json").status, 405);
    // HEAD gives the headers of the file without its body.
    const HttpReply head = client.request("HEAD", "/api/data/v2/Weapon.json");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), "10");
}

TEST_F(ServerFixture, FrontendMountServesIndexAfterEveryRoute) {
    write_file(root_.path() / "webui/index.html", "<html>ui</html>");
    write_file(root_.path() / "webui/assets/app.js", "console.log(1)");
    start_server(root_.path() / "webui");
    HttpTestClient client(port());
    const HttpReply index = client.get("/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, "<html>ui</html>");
    EXPECT_EQ(index.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(client.get("/assets/app.js").header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(client.get("/assets/").status, 404); // no index.html there
    EXPECT_EQ(client.get("/api/version").json(), "1.4.2");
    EXPECT_EQ(client.get("/api/nothing").status, 404);
}

TEST_F(ServerFixture, MissingFrontendIsLoggedAndApiStillAnswers) {
    LogCapture capture;
    start_server(root_.path() / "no_such_dist");
    EXPECT_TRUE(capture.contains("未找到前端构建文件夹，请先执行前端构建！"));
    EXPECT_EQ(test_support::http_request(port(), "GET", "/").status, 404);
    EXPECT_EQ(test_support::http_request(port(), "GET", "/api/version").status, 200);
}

TEST_F(ServerFixture, HostAndOriginChecksRefuseForeignCallers) {
    start_server();
    struct Case {
        const char* method;
        HeaderList headers;
        int status;
    };
    const Case cases[] = {
        {"GET", {{"Host", "evil.example:325"}}, 403},
        {"GET", {{"Host", "localhost:325"}}, 200},
        {"GET", {{"Host", "[::1]"}}, 200},
        {"POST", {{"Origin", "http://evil.example"}}, 403},
        {"POST", {{"Origin", kDevOrigin}}, 200},
        {"POST", {}, 200},                                 // the hotkey client sends no Origin
        {"GET", {{"Origin", "http://evil.example"}}, 200}, // reads are left to CORS
    };
    for (const auto& c : cases) {
        const std::string target = std::string(c.method) == "GET" ? "/api/version" : "/api/toggle";
        const HttpReply reply =
            test_support::http_request(port(), c.method, target, R"({"task_type": "essence"})", c.headers);
        EXPECT_EQ(reply.status, c.status)
            << c.method << " " << (c.headers.empty() ? "" : c.headers[0].second);
    }
}

TEST_F(ServerFixture, CorsHeadersOnlyForUiOrigins) {
    start_server();
    const HttpReply ui =
        test_support::http_request(port(), "GET", "/api/version", {}, {{"Origin", kUiOrigin}});
    EXPECT_EQ(ui.header("Access-Control-Allow-Origin"), kUiOrigin);
    EXPECT_EQ(ui.header("Access-Control-Allow-Credentials"), "true");

    const HttpReply other =
        test_support::http_request(port(), "GET", "/api/version", {}, {{"Origin", "http://evil.example"}});
    EXPECT_EQ(other.status, 200);
    EXPECT_FALSE(other.header("Access-Control-Allow-Origin"));

    const HttpReply preflight =
        test_support::http_request(port(), "OPTIONS", "/api/toggle", {},
                                   {{"Origin", kDevOrigin},
                                    {"Access-Control-Request-Method", "POST"},
                                    {"Access-Control-Request-Headers", "content-type"}});
    EXPECT_EQ(preflight.status, 200);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), kDevOrigin);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"), "content-type");
    EXPECT_NE(preflight.header("Access-Control-Allow-Methods").value_or("").find("POST"), std::string::npos);
}

TEST_F(ServerFixture, OneAccessLinePerRequestThroughTheBridge) {
    LogCapture capture;
    start_server();
    HttpTestClient client(port());
    client.get("/api/version");
    client.get("/api/%3Cred%3E");
    server_->stop();
    int access_lines = 0;
    for (const auto& record : capture.records()) {
        if (record.message.find("\"GET /api/version HTTP/1.1\" 200") != std::string::npos) {
            ++access_lines;
            EXPECT_EQ(record.extra.at("module"), "beast");
            EXPECT_TRUE(record.message_is_markup);
            EXPECT_EQ(record.message.rfind("<magenta>beast</> | 127.0.0.1:", 0), 0u) << record.message;
            EXPECT_EQ(record.level, logging::LogLevel::INFO);
        }
    }
    EXPECT_EQ(access_lines, 1);
}

TEST_F(ServerFixture, SlowHandlerDoesNotBlockOtherRequests) {
    start_server();
    HttpTestClient slow(port());
    slow.send("POST", "/api/slow");
    gate_.entered.get_future().wait();

    // The I/O thread is free while the slow handler waits on the worker pool.
    EXPECT_EQ(test_support::http_request(port(), "GET", "/api/version").json(), "1.4.2");

    gate_.release.set_value();
    EXPECT_EQ(slow.receive().json(), "slow done");
}

TEST_F(ServerFixture, GracefulStopFinishesRequestInFlight) {
    start_server();
    HttpTestClient idle(port());
    ASSERT_EQ(idle.get("/api/version").status, 200); // an idle keep-alive connection must not hold the stop
    HttpTestClient slow(port());
    slow.send("POST", "/api/slow");
    gate_.entered.get_future().wait();

    server_->request_exit();
    gate_.release.set_value();
    const HttpReply reply = slow.receive();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json(), "slow done");
    EXPECT_FALSE(reply.keep_alive);
    server_->wait();

    EXPECT_EQ(events(), (std::vector<std::string>{"startup hook", "slow handler finished", "shutdown hook"}));
    EXPECT_TRUE(idle.closed_by_peer());
    EXPECT_FALSE(server_->is_serving());
}

TEST_F(ServerFixture, ExitEndpointAnswersNullThenServerStops) {
    start_server();
    const HttpReply reply = test_support::http_request(port(), "POST", "/api/exit");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "null");
    server_->wait();
    EXPECT_TRUE(exit_called_);
    EXPECT_EQ(events().back(), "shutdown hook");
}

TEST_F(ServerFixture, WebSocketBroadcastReachesEveryClientAndStopClosesThem) {
    start_server();
    WebSocketTestClient first(port(), "/ws/echo", {{"Origin", kUiOrigin}});
    WebSocketTestClient second(port(), "/ws/echo");
    first.send("hello");
    second.send("hello");
    ASSERT_EQ(first.receive(), "hello");
    ASSERT_EQ(second.receive(), "hello");
    ASSERT_EQ(echo_clients_->size(), 2u);
    echo_clients_->broadcast("line 1");
    echo_clients_->broadcast("line 2");
    for (auto* client : {&first, &second}) {
        EXPECT_EQ(client->receive(), "line 1");
        EXPECT_EQ(client->receive(), "line 2");
    }
    // The stop closes every WebSocket with "going away"; the clients answer the closing handshake.
    server_->request_exit();
    for (auto* client : {&first, &second}) {
        EXPECT_EQ(client->receive(), std::nullopt);
        EXPECT_EQ(client->close_code(), 1001);
    }
    server_->wait();
    EXPECT_EQ(echo_clients_->size(), 0u);
}

TEST_F(ServerFixture, WebSocketUpgradeRefusals) {
    start_server();
    struct Case {
        const char* target;
        HeaderList headers;
        int status;
    };
    const Case cases[] = {
        {"/ws/echo", {{"Origin", "http://evil.example"}}, 403},
        {"/ws/nothing", {}, 404},
    };
    for (const auto& c : cases) {
        try {
            WebSocketTestClient client(port(), c.target, c.headers);
            ADD_FAILURE() << "upgrade accepted for " << c.target;
        } catch (const test_support::UpgradeRefused& e) {
            EXPECT_EQ(e.status(), c.status) << c.target;
        }
    }
}

TEST_F(ServerFixture, MalformedRequestGets400AndServerGoesOn) {
    start_server();
    HttpTestClient client(port());
    client.send_raw("GET /api/version HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: abc\r\n\r\n");
    EXPECT_EQ(client.receive().status, 400);
    EXPECT_EQ(test_support::http_request(port(), "GET", "/api/version").status, 200);
}

TEST_F(ServerFixture, ExpectContinueIsAnsweredBeforeTheBody) {
    start_server();
    HttpTestClient client(port());
    client.send("POST", "/api/toggle", R"({"task_type": "delivery_claim"})", {{"Expect", "100-continue"}});
    EXPECT_EQ(client.receive().status, 100);
    const HttpReply reply = client.receive();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json(), (nlohmann::json{{"task_type", "delivery_claim"}}));
}

TEST(HttpServerStart, BindFailureIsReportedToStart) {
    HttpServer first(ServerOptions{});
    first.start();
    ServerOptions clash;
    clash.port = first.port();
    HttpServer second(clash);
    EXPECT_THROW(second.start(), std::exception);
    first.stop();
}

TEST(HttpServerStart, UiOriginOnPortZeroMeansThePortActuallyBound) {
    ServerOptions options;
    options.cors_origins = {"http://localhost:0"};
    Router api;
    api.post("/toggle", [](const Request&) { return Response::json(nullptr); });
    Router routes;
    routes.include("/api", api);
    HttpServer server(options, routes);
    server.start();
    const std::string own_origin = "http://localhost:" + std::to_string(server.port());
    const HttpReply own =
        test_support::http_request(server.port(), "POST", "/api/toggle", "{}", {{"Origin", own_origin}});
    const HttpReply zero = test_support::http_request(server.port(), "POST", "/api/toggle", "{}",
                                                      {{"Origin", "http://localhost:0"}});
    server.stop();
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(zero.status, 403);
}

// True when this machine can listen on ::1 at all (containers often run without IPv6).
bool ipv6_loopback_available() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

TEST(HttpServerStart, LocalhostIsServedOnEveryLoopbackAddress) {
    ServerOptions options;
    options.host = "localhost";
    Router api;
    api.get("/version", [](const Request&) { return Response::json("1.0.0"); });
    Router routes;
    routes.include("/api", api);
    HttpServer server(options, routes);
    server.start();
    EXPECT_EQ(HttpTestClient(server.port(), "127.0.0.1").get("/api/version").status, 200);
    if (ipv6_loopback_available()) {
        EXPECT_EQ(HttpTestClient(server.port(), "::1").get("/api/version", {{"Host", "[::1]"}}).status, 200);
    } else {
        std::cout << "[  NOTE    ] no IPv6 loopback here; only 127.0.0.1 was checked\n";
    }
    server.stop();
}

// A peer that stops reading would otherwise make the server queue every frame for it until the idle
// timeout; past the limit it is cut off and its handler hears of the close.
TEST(HttpServerWebSocket, PeerThatStopsReadingIsCutOffPastTheQueueLimit) {
    struct Watcher : WebSocketRegistry {
        std::promise<void> opened;
        std::promise<void> closed;
        void on_open(const std::shared_ptr<WebSocketConnection>& connection) override {
            WebSocketRegistry::on_open(connection);
            opened.set_value();
        }
        void on_close(const std::shared_ptr<WebSocketConnection>& connection) override {
            WebSocketRegistry::on_close(connection);
            closed.set_value();
        }
    };
    LogCapture log;
    auto watcher = std::make_shared<Watcher>();
    auto opened = watcher->opened.get_future();
    auto closed = watcher->closed.get_future();
    ServerOptions options;
    options.websocket_queue_limit_bytes = 256 * 1024;
    Router ws;
    ws.websocket("/stall", watcher);
    Router routes;
    routes.include("/ws", ws);
    HttpServer server(options, routes);
    server.start();
    WebSocketTestClient stalled(server.port(), "/ws/stall"); // never reads
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(30)), std::future_status::ready);

    const std::string frame(64 * 1024, 'x');
    // Far more than the socket buffers of both ends hold, sent until the server gives up on the peer.
    for (int i = 0; i < 2000 && closed.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++i) {
        watcher->broadcast(frame);
    }
    EXPECT_EQ(closed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(watcher->size(), 0u);
    server.stop();
    EXPECT_TRUE(log.contains("is not reading; dropping its connection"));
}

TEST(HttpServerStart, ExitRequestedBeforeRunStillRunsBothHooks) {
    HttpServer server(ServerOptions{});
    std::vector<std::string> hooks;
    server.add_startup_hook([&](HttpServer&) { hooks.push_back("start"); });
    server.add_shutdown_hook([&](HttpServer&) { hooks.push_back("stop 1"); });
    server.add_shutdown_hook([&](HttpServer&) { hooks.push_back("stop 2"); });
    server.request_exit();
    server.run(); // returns by itself
    EXPECT_EQ(hooks, (std::vector<std::string>{"start", "stop 2", "stop 1"}));
}

} // namespace
} // namespace gemsight::server
