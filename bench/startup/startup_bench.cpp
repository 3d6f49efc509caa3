// Start-up time of the headless gemsight process (spawn to the first /api/version answer) and its
// resident memory once idle. Run with --benchmark_repetitions=N for medians.
#include "e2e/gemsight_process.hpp"

#include <benchmark/benchmark.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

using namespace gemsight::e2e;

gemsight::e2e::LaunchOptions headless(const PrivateRoot& root) {
    return {.executable = root.executable(),
            .working_dir = root.dir(),
            .environment = {{"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"GEMSIGHT_API_PORT", "0"},
                            {"GEMSIGHT_LOG_LEVEL", "INFO"}}};
}

// Polls /api/version until it answers; the port comes from the start-up line.
bool first_answer(GemsightProcess& process) {
    const auto port = process.wait_for_port();
    if (!port) {
        return false;
    }
    return http_request(*port, "GET", "/api/version").status == 200;
}

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

void BM_StartToFirstVersionAnswer(benchmark::State& state) {
    const PrivateRoot root;
    for (auto _ : state) {
        GemsightProcess process(headless(root));
        if (!first_answer(process)) {
            state.SkipWithError("gemsight did not answer");
            return;
        }
        state.PauseTiming();
        process.send_signal(SIGTERM);
        (void)process.wait_exit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstVersionAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_IdleResidentMemory(benchmark::State& state) {
    const PrivateRoot root;
    for (auto _ : state) {
        GemsightProcess process(headless(root));
        if (!first_answer(process)) {
            state.SkipWithError("gemsight did not answer");
            return;
        }
        state.counters["rss_MiB"] = static_cast<double>(resident_kib(process.pid())) / 1024.0;
        process.send_signal(SIGTERM);
        (void)process.wait_exit();
    }
}
BENCHMARK(BM_IdleResidentMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
