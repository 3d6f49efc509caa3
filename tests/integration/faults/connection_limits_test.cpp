// Clients that hold connections without using them: idle floods, half-sent requests, a full house of
// busy connections and a process out of file descriptors. Others must still be served, and the server
// must come back once the pressure is gone.
#include "server/http_server.hpp"

#include "api/system_routes.hpp"
#include "http_test_client.hpp"
#include "raw_socket.hpp"
#include "support/sanitizer_build.hpp"
#include "support/task_test_support.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace gemsight::server {
namespace {

using namespace std::chrono_literals;
using test_support::HttpTestClient;
using test_support::RawSocket;

// A handler on the worker pool that holds its request until released.
struct HeldRequests {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool released = false;

    void hold() {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    bool wait_entered(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return entered >= count; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

class ConnectionLimits : public ::testing::Test {
protected:
    HeldRequests held_;
    std::unique_ptr<HttpServer> server_;
    test_support::LogWatch log_;

    void start(ServerOptions options = {}) {
        Router api = api::make_system_routes({.version = [] { return std::optional<std::string>("1.0.0"); }});
        api.get("/hold",
                [this](const Request&) {
                    held_.hold();
                    return Response::json("released");
                },
                {.execution = Execution::worker_pool});
        Router routes;
        routes.include("/api", api);
        options.worker_threads = 4;
        server_ = std::make_unique<HttpServer>(std::move(options), std::move(routes));
        server_->start();
    }
    void TearDown() override {
        held_.release();
        if (server_) {
            server_->stop();
        }
    }
    [[nodiscard]] std::uint16_t port() const { return server_->port(); }

    // Lines of the server's own log that contain `text` (they read "beast | {text}").
    int count_server_lines(const std::string& text) const {
        int n = 0;
        for (const auto& line : log_.lines()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

TEST_F(ConnectionLimits, FiveHundredIdleConnectionsDoNotKeepOthersFromBeingServed) {
    ServerOptions options; // the shipped cap; only the cap, not the idle timeout, may close the flood here
    options.idle_timeout = std::chrono::hours(1);
    options.request_timeout = std::chrono::hours(1);
    start(options);
    ASSERT_LT(500U, 2 * server_->options().max_connections) << "the flood must pass the cap";
    std::vector<RawSocket> flood;
    for (int i = 0; i < 500; ++i) {
        flood.emplace_back(port());
        if (i % 2 == 1) {
            flood.back().send("GET /api/version HTTP/1.1\r\nHo"); // a request that never finishes
        }
    }
    // Every newcomer is served, each one pushing out the connection that has waited longest.
    for (int i = 0; i < 20; ++i) {
        HttpTestClient client(port());
        const auto reply = client.get("/api/version");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "\"1.0.0\"");
    }
    // At most the cap stays open: the oldest of the flood were closed, the newest are still held.
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_TRUE(flood[i].wait_closed_by_peer()) << "connection " << i;
    }
    int newest_open = 0;
    for (std::size_t i = 450; i < flood.size(); ++i) {
        newest_open += flood[i].closed_by_peer_now() ? 0 : 1;
    }
    EXPECT_EQ(newest_open, 50);
    EXPECT_EQ(count_server_lines("Connection limit"), 0) << "idle connections made room; nobody was refused";
}

TEST_F(ConnectionLimits, IdleAndHalfSentRequestsAreClosedAfterTheirTimeouts) {
    ServerOptions options;
    options.idle_timeout = 200ms;
    options.request_timeout = 300ms;
    start(options);
    const RawSocket silent(port());
    const RawSocket half_sent(port());
    half_sent.send("POST /api/version HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n12345");
    HttpTestClient kept_alive(port());
    ASSERT_EQ(kept_alive.get("/api/version").status, 200);

    EXPECT_TRUE(silent.wait_closed_by_peer());
    EXPECT_TRUE(half_sent.wait_closed_by_peer());
    EXPECT_TRUE(kept_alive.closed_by_peer());
    HttpTestClient next(port());
    EXPECT_EQ(next.get("/api/version").status, 200);
}

TEST_F(ConnectionLimits, WithEveryConnectionBusyANewcomerIsTurnedAwayUntilOneFrees) {
    ServerOptions options;
    options.max_connections = 2;
    start(options);
    HttpTestClient first(port());
    HttpTestClient second(port());
    first.send("GET", "/api/hold");
    second.send("GET", "/api/hold");
    ASSERT_TRUE(held_.wait_entered(2));

    const RawSocket turned_away(port());
    EXPECT_TRUE(turned_away.wait_closed_by_peer());
    EXPECT_EQ(count_server_lines("Connection limit of 2 reached"), 1);

    held_.release();
    EXPECT_EQ(first.receive().status, 200);
    EXPECT_EQ(second.receive().status, 200);
    // The two kept-alive connections now wait idle, so a newcomer takes the place of one of them.
    HttpTestClient third(port());
    EXPECT_EQ(third.get("/api/version").status, 200);
    EXPECT_TRUE(first.closed_by_peer());
}

int open_descriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) {
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// Restores the descriptor limit however the test ends.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

TEST_F(ConnectionLimits, OutOfFileDescriptorsTheServerPausesAcceptingAndRecovers) {
    if (::gemsight::testing::kUndefinedBehaviorSanitizerBuild) {
        // Its check of a polymorphic object it has not seen before opens a pipe to probe memory; with
        // no descriptor left it reports the object as invalid, wherever the program happens to be.
        GTEST_SKIP() << "UndefinedBehaviorSanitizer needs a free descriptor for its type checks";
    }
    start();
    std::vector<RawSocket> clients;
    {
        const DescriptorLimit limit(static_cast<rlim_t>(open_descriptors() + 24));
        // Connect until this process has no descriptor left; the server, sharing the table, runs out
        // first, and the rest wait in its accept queue.
        try {
            while (clients.size() < 200) {
                clients.emplace_back(port());
            }
        } catch (const std::system_error&) {
        }
        ASSERT_TRUE(log_.wait_for("beast | Accept failed: Too many open files"));
        // The failure must not turn into a busy loop: one warning for the whole run of failures,
        // however long it lasts. Only the absence of a spin is checked here, so this waits a fixed time.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(count_server_lines("Accept failed"), 1);
    }
    clients.clear();
    HttpTestClient after(port());
    EXPECT_EQ(after.get("/api/version").status, 200);
}

} // namespace
} // namespace gemsight::server
