// The live log stream under load, against the real server on loopback with ten /ws/logs clients:
//   - GET /api/version requests per second and their 99th-percentile latency while the clients are
//     connected, idle and then beside a scan-like flow of log records (2,000 records/s);
//   - log records per second delivered to all ten clients, every record counted at every client.
//
//   build/<preset>/bin/log_stream_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "api/stream_routes.hpp"
#include "api/system_routes.hpp"
#include "http_test_client.hpp"
#include "logging/log_core.hpp"
#include "logging/logger.hpp"
#include "server/http_server.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using gemsight::test_support::HttpTestClient;
using gemsight::test_support::WebSocketTestClient;

constexpr int kStreamClients = 10;

// One /ws/logs client on a thread of its own that counts the records it receives.
class CountingClient {
public:
    explicit CountingClient(std::uint16_t port) : client_(port, "/ws/logs") {
        thread_ = std::thread([this] {
            while (auto frame = client_.receive()) {
                const auto lines = static_cast<std::uint64_t>(std::count(frame->begin(), frame->end(), '\n'));
                const auto marker = last_marker(*frame);
                {
                    const std::lock_guard lock(mutex_);
                    lines_ += lines;
                    marker_ = std::max(marker_, marker);
                }
                changed_.notify_all();
            }
        });
    }
    ~CountingClient() { thread_.join(); } // the server's stop closes the connection

    [[nodiscard]] std::uint64_t lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    bool wait_for_marker(std::uint64_t marker, std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return marker_ >= marker; });
    }
    bool wait_for_lines(std::uint64_t at_least, std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return lines_ >= at_least; });
    }

private:
    static constexpr std::string_view kMarker = "settle marker ";
    static std::uint64_t last_marker(const std::string& frame) {
        const auto at = frame.rfind(kMarker);
        return at == std::string::npos ? 0 : std::strtoull(frame.c_str() + at + kMarker.size(), nullptr, 10);
    }

    WebSocketTestClient client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t lines_ = 0;
    std::uint64_t marker_ = 0;
    std::thread thread_;
};

struct StreamingServer {
    std::shared_ptr<gemsight::services::LogService> log_service =
        std::make_shared<gemsight::services::LogService>();
    gemsight::services::StreamScope scope;
    std::unique_ptr<gemsight::server::HttpServer> server;
    std::vector<std::unique_ptr<CountingClient>> clients;

    StreamingServer() {
        gemsight::server::Router routes;
        routes.include("/api", gemsight::api::make_system_routes({
                                   .version = [] { return std::optional<std::string>("1.0.0"); },
                               }));
        routes.include("/ws",
                       gemsight::api::make_stream_routes({.log_service = [this] { return log_service; }}));
        server = std::make_unique<gemsight::server::HttpServer>(gemsight::server::ServerOptions{},
                                                                std::move(routes));
        server->add_startup_hook([this](gemsight::server::HttpServer&) {
            scope = log_service->scope(gemsight::logging::LogLevel::INFO);
        });
        server->add_shutdown_hook([this](gemsight::server::HttpServer&) { scope.leave(); });
        server->start();
        for (int i = 0; i < kStreamClients; ++i) {
            clients.push_back(std::make_unique<CountingClient>(server->port()));
        }
        settle();
    }
    ~StreamingServer() {
        server->stop();
        clients.clear();
    }

    // Every record logged so far has reached every client: each has received a marker logged after them,
    // and every connection keeps its frames in order.
    bool settle() {
        const std::uint64_t marker = ++markers;
        gemsight::logging::logger().info("settle marker {}", marker);
        return std::all_of(clients.begin(), clients.end(),
                           [&](const auto& client) { return client->wait_for_marker(marker, 60s); });
    }
    std::uint64_t markers = 0;
};

StreamingServer& streaming_server() {
    static StreamingServer instance;
    return instance;
}

// A steady flow of log records while it lives, like a scan that logs several records per essence.
class ScanLikeLogTraffic {
public:
    explicit ScanLikeLogTraffic(int records_per_second) {
        thread_ = std::thread([this, records_per_second] {
            const auto period = std::chrono::microseconds(1'000'000 / records_per_second);
            auto next = std::chrono::steady_clock::now();
            int i = 0;
            while (!stop_) {
                gemsight::logging::logger().info("essence {} judged: treasure, locked", i++);
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~ScanLikeLogTraffic() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void get_version_with_latency(benchmark::State& state) {
    HttpTestClient client(streaming_server().server->port());
    std::vector<double> latencies_ms;
    latencies_ms.reserve(1 << 20);
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto reply = client.get("/api/version");
        latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (reply.status != 200) {
            state.SkipWithError("unexpected status");
            break;
        }
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.SetItemsProcessed(state.iterations());
    if (!latencies_ms.empty()) {
        const auto rank = static_cast<std::ptrdiff_t>(static_cast<double>(latencies_ms.size() - 1) * 0.99);
        std::nth_element(latencies_ms.begin(), latencies_ms.begin() + rank, latencies_ms.end());
        state.counters["p99_ms"] =
            benchmark::Counter(latencies_ms[static_cast<std::size_t>(rank)], benchmark::Counter::kAvgThreads);
    }
}

void BM_GetVersionWithTenLogClients(benchmark::State& state) {
    get_version_with_latency(state);
}

void BM_GetVersionWithTenLogClientsBesideScanLogging(benchmark::State& state) {
    std::unique_ptr<ScanLikeLogTraffic> traffic;
    if (state.thread_index() == 0) {
        traffic = std::make_unique<ScanLikeLogTraffic>(2000);
    }
    get_version_with_latency(state);
}

// Records per second from the logging call to the last of ten clients; a lost record fails the run.
void BM_LogRecordsDeliveredToTenClients(benchmark::State& state) {
    auto& server = streaming_server();
    const int records = static_cast<int>(state.range(0));
    if (!server.settle()) {
        state.SkipWithError("stream did not settle");
        return;
    }
    const auto& log = gemsight::logging::logger();
    for (auto _ : state) {
        std::vector<std::uint64_t> before;
        for (const auto& client : server.clients) {
            before.push_back(client->lines());
        }
        for (int i = 0; i < records; ++i) {
            log.info("stream bench record {}", i);
        }
        // The marker comes after the records; each client then holds exactly records + 1 more lines.
        if (!server.settle()) {
            state.SkipWithError("the stream stalled");
            return;
        }
        for (std::size_t c = 0; c < server.clients.size(); ++c) {
            if (server.clients[c]->lines() - before[c] != static_cast<std::uint64_t>(records) + 1) {
                state.SkipWithError("records were lost");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["clients"] = kStreamClients;
}

BENCHMARK(BM_GetVersionWithTenLogClients)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_GetVersionWithTenLogClientsBesideScanLogging)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_LogRecordsDeliveredToTenClients)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Records go to the stream only, not to the terminal.
    gemsight::logging::remove_default_sink();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
