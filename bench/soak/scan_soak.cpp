// A long scan loop on the simulated game behind the real server, with log-stream clients reading every
// record, sampling the process's resident memory at a fixed period. Memory that grows scan after scan
// (a leak, a queue that only grows) shows as a rising series; a steady process stays flat.
//
//   build/<preset>/bin/scan_soak --minutes 60 --rss-file rss.tsv [--log-clients 10] [--port-file F]
//
// Each scan starts from a fresh inventory, runs through POST /api/start_scanning like the UI's, and
// is followed by a GET of the counts. The series goes to --rss-file as "minute<TAB>rss_kib<TAB>scans
// <TAB>log_lines" and a summary goes to standard output. --port-file writes the bound port, so a load
// tool (bench/scripts/counts_load.sh) can aim at the same server while scans run.
#include "api/stream_routes.hpp"
#include "api/system_routes.hpp"
#include "api/task_routes.hpp"
#include "api/wired_routes.hpp"
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"
#include "http_test_client.hpp"
#include "logging/log_core.hpp"
#include "platform/frame_memory.hpp"
#include "server/http_server.hpp"
#include "services/audio_service.hpp"
#include "sim/model/inventory_generator.hpp"
#include "wiring/process_environment.hpp"
#include "wiring/service_providers.hpp"
#include "wiring/stream_providers.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using gemsight::test_support::HttpTestClient;
using gemsight::test_support::WebSocketTestClient;
namespace sim = gemsight::sim;

struct Options {
    double minutes = 60;
    double sample_seconds = 60;
    int log_clients = 10;
    std::string rss_file = "scan_soak_rss.tsv";
    std::string port_file;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--minutes") {
            options.minutes = std::stod(value);
        } else if (name == "--sample-seconds") {
            options.sample_seconds = std::stod(value);
        } else if (name == "--log-clients") {
            options.log_clients = std::stoi(value);
        } else if (name == "--rss-file") {
            options.rss_file = value;
        } else if (name == "--port-file") {
            options.port_file = value;
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    return options;
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// One /ws/logs client on a thread of its own that drains and counts every line it receives.
class DrainingClient {
public:
    explicit DrainingClient(std::uint16_t port) : client_(port, "/ws/logs") {
        thread_ = std::thread([this] {
            while (auto frame = client_.receive()) {
                lines_ += static_cast<std::uint64_t>(std::count(frame->begin(), frame->end(), '\n'));
            }
        });
    }
    ~DrainingClient() { thread_.join(); } // the server's stop closes the connection
    DrainingClient(const DrainingClient&) = delete;
    DrainingClient& operator=(const DrainingClient&) = delete;
    [[nodiscard]] std::uint64_t lines() const { return lines_; }

private:
    WebSocketTestClient client_;
    std::atomic<std::uint64_t> lines_{0};
    std::thread thread_;
};

// Counts the task_finished events the task service publishes.
class FinishedTasks {
public:
    void publish(const std::string& line) {
        if (nlohmann::json::parse(line).at("type") != "task_finished") {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    bool wait_for(std::size_t count, std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t count_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    gemsight::platform::keep_frame_buffers_resident();
    gemsight::logging::remove_default_sink();

    const auto& world = gemsight::tool::SimWorld::get(std::filesystem::path(GEMSIGHT_SOURCE_DIR) /
                                                      "resources" / "data" / "v2");
    gemsight::tool::TemporarySettingsFile settings_file;
    gemsight::tool::SimSession session(world, {.seed = 7, .count = 60, .ticket_after = 1000},
                                       settings_file.path());
    const auto audio = std::make_shared<gemsight::services::NullAudioService>();
    FinishedTasks finished;
    gemsight::wiring::set_process_environment({
        .make_desktop =
            [&session] {
                return std::shared_ptr<gemsight::platform::Desktop>(&session.desktop(),
                                                                    [](gemsight::platform::Desktop*) {});
            },
        .make_audio_service = [audio] { return audio; },
        .config_path = settings_file.path(),
    });
    gemsight::wiring::set_event_publisher([&finished](std::string line) { finished.publish(line); });

    namespace server = gemsight::server;
    namespace api = gemsight::api;
    server::Router api_tree;
    api_tree.include("", api::make_task_routes(api::wired_task_route_deps({})));
    api_tree.include("",
                     api::make_system_routes({.version = [] { return std::optional<std::string>("soak"); }}));
    server::Router routes;
    routes.include("/api", api_tree);
    routes.include("/ws", api::make_stream_routes({.log_service = gemsight::wiring::get_log_service,
                                                   .event_service = gemsight::wiring::get_event_service}));
    server::HttpServer http_server(server::ServerOptions{}, std::move(routes));
    gemsight::services::StreamScope log_scope;
    http_server.add_startup_hook([&log_scope](server::HttpServer&) {
        log_scope = gemsight::wiring::get_log_service()->scope(gemsight::logging::LogLevel::INFO);
    });
    http_server.add_shutdown_hook([&log_scope](server::HttpServer&) { log_scope.leave(); });
    http_server.start();
    if (!options.port_file.empty()) {
        std::ofstream(options.port_file) << http_server.port() << '\n';
    }

    std::vector<std::unique_ptr<DrainingClient>> clients;
    for (int i = 0; i < options.log_clients; ++i) {
        clients.push_back(std::make_unique<DrainingClient>(http_server.port()));
    }
    const auto log_lines = [&clients] {
        std::uint64_t total = 0;
        for (const auto& client : clients) {
            total += client->lines();
        }
        return total;
    };

    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> scans{0};
    std::atomic<std::uint64_t> failures{0};
    std::thread scanner([&] {
        HttpTestClient client(http_server.port());
        std::uint64_t round = 0;
        while (!done) {
            // A fresh inventory each round, from a small set of seeds, so every scan locks and abandons.
            gemsight::sim::InventoryOptions inventory;
            inventory.count = 60;
            inventory.seed = 7 + (round++ % 5);
            // The fake desktop records every input event for tests to inspect; that record is the
            // simulator's memory, not the program's, so it is emptied each round.
            session.desktop().clear_input_log();
            session.game().with_game([&](sim::NorvaneGame& game) {
                game = sim::NorvaneGame(world.sim_data, sim::generate_inventory(*world.sim_data, inventory),
                                        sim::DeliveryBoard(inventory.seed, 1000));
                game.set_screen(sim::Screen::essence);
                game.select(0);
            });
            // The finished event comes from the worker just before it returns; the endpoint toggles, so
            // the next start waits until the service no longer counts the worker as running.
            while (client.get("/api/scanning_status").json().at("is_running") == true) {
                std::this_thread::sleep_for(5ms);
            }
            const auto started = client.post("/api/start_scanning");
            if (started.status != 200 || !finished.wait_for(scans + failures + 1, 120s)) {
                ++failures;
                std::cerr << "scan " << round << " did not run: HTTP " << started.status << ' '
                          << started.body << '\n';
                std::this_thread::sleep_for(1s);
                continue;
            }
            if (client.get("/api/weapon_essence_counts").status != 200) {
                ++failures;
            }
            ++scans;
        }
    });

    std::ofstream series(options.rss_file);
    series << "minute\trss_kib\tscans\tlog_lines\n";
    std::vector<long> samples;
    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::duration<double>(options.sample_seconds);
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(options.minutes * 60));
    for (auto next = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
         next <= end + 1s; next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period)) {
        std::this_thread::sleep_until(next);
        const long rss = resident_kib();
        samples.push_back(rss);
        const double minute = std::chrono::duration<double>(next - start).count() / 60;
        series << minute << '\t' << rss << '\t' << scans << '\t' << log_lines() << std::endl;
    }
    done = true;
    scanner.join();
    const std::uint64_t lines_received = log_lines();
    http_server.stop();
    clients.clear();

    if (samples.size() < 2) {
        std::cout << "too short for a series\n";
        return 0;
    }
    // The first sample after warm-up (a tenth of the run) is the baseline: caches and pools fill first.
    const std::size_t warm = std::max<std::size_t>(1, samples.size() / 10);
    const long baseline = samples[warm];
    const long last = samples.back();
    const long peak = *std::max_element(samples.begin() + static_cast<std::ptrdiff_t>(warm), samples.end());
    const double drift = 100.0 * static_cast<double>(last - baseline) / static_cast<double>(baseline);
    std::printf(
        "scans %llu, failed %llu, log lines received %llu\n", static_cast<unsigned long long>(scans.load()),
        static_cast<unsigned long long>(failures.load()), static_cast<unsigned long long>(lines_received));
    std::printf(
        "rss KiB: first %ld, baseline (sample %zu) %ld, peak %ld, last %ld; last vs baseline %+.2f %%\n",
        samples.front(), warm, baseline, peak, last, drift);
    std::printf("%s\n", std::abs(drift) <= 5.0 ? "flat within 5 %" : "NOT flat within 5 %");
    return failures == 0 ? 0 : 1;
}
