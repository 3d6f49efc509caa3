// Requests per second for GET /api/version over keep-alive loopback connections, beside a small static
// file and the same request with its access line formatted and written (to /dev/null) as peers measured
// in the same run.
//
//   build/<preset>/bin/server_throughput_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include "api/system_routes.hpp"
#include "http_test_client.hpp"
#include "logging/log_core.hpp"
#include "logging/log_format.hpp"
#include "logging/sinks.hpp"
#include "server/http_server.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using gemsight::server::HttpServer;

struct BenchServer {
    fs::path data_dir = fs::temp_directory_path() / ("gemsight_bench_" + std::to_string(::getpid()));
    std::unique_ptr<HttpServer> server;

    BenchServer() {
        fs::create_directories(data_dir / "v2");
        std::ofstream(data_dir / "v2/RarityColor.json")
            << R"({"3": "#4A90E2", "4": "#9B59B6", "5": "#F5A623"})";
        gemsight::server::ServerOptions options;
        options.mounts = {{"/api/data", data_dir}};
        gemsight::server::Router routes;
        routes.include("/api", gemsight::api::make_system_routes({
                                   .version = [] { return std::optional<std::string>("1.0.0"); },
                               }));
        server = std::make_unique<HttpServer>(options, std::move(routes));
        server->start();
    }
    ~BenchServer() {
        server->stop();
        std::error_code ec;
        fs::remove_all(data_dir, ec);
    }
};

BenchServer& bench_server() {
    static BenchServer instance;
    return instance;
}

void run_gets(benchmark::State& state, const char* target) {
    gemsight::test_support::HttpTestClient client(bench_server().server->port());
    for (auto _ : state) {
        auto reply = client.get(target);
        if (reply.status != 200) {
            state.SkipWithError("unexpected status");
            break;
        }
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetVersion(benchmark::State& state) {
    run_gets(state, "/api/version");
}

void BM_GetVersionWithAccessLog(benchmark::State& state) {
    static std::FILE* devnull = std::fopen("/dev/null", "w");
    gemsight::logging::SinkId sink = 0;
    if (state.thread_index() == 0) {
        sink = gemsight::logging::log_core().add_sink(
            std::make_shared<gemsight::logging::StreamSink>(
                devnull, std::string(gemsight::logging::CONSOLE_LOG_FORMAT), false),
            gemsight::logging::LogLevel::INFO);
    }
    run_gets(state, "/api/version");
    if (state.thread_index() == 0) {
        gemsight::logging::log_core().remove_sink(sink);
    }
}
void BM_GetStaticFile(benchmark::State& state) {
    run_gets(state, "/api/data/v2/RarityColor.json");
}

BENCHMARK(BM_GetVersion)->UseRealTime()->Threads(1)->Threads(2)->Threads(4);
BENCHMARK(BM_GetVersionWithAccessLog)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_GetStaticFile)->UseRealTime()->Threads(1)->Threads(4);

} // namespace

int main(int argc, char** argv) {
    // The console sink installed by default would put every access line on the terminal.
    gemsight::logging::remove_default_sink();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
