// Whole-inventory scans by the production engine against the in-process simulated game, in virtual
// time. The iteration time is the scan's wall time (recognition, captures, the game's rendering);
// the counter `virtual_s` is the scan's time as the game would see it (the fixed waits and drags),
// which is what a player waits for. Compare builds by running the same cases on each.
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"

#include "logging/log_core.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using gemsight::tool::SimSession;
using gemsight::tool::SimWorld;

const SimWorld& world() {
    static const SimWorld& instance = []() -> const SimWorld& {
        gemsight::logging::remove_default_sink();
        return SimWorld::get(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2");
    }();
    return instance;
}

// args: window width, height, essence count
void BM_FullScan(benchmark::State& state) {
    const gemsight::core::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const int count = static_cast<int>(state.range(2));
    double virtual_seconds = 0.0;
    std::uint64_t seed = 11;
    for (auto _ : state) {
        state.PauseTiming();
        gemsight::tool::TemporarySettingsFile settings_file;
        auto session = std::make_unique<SimSession>(
            world(), gemsight::tool::SimSessionOptions{.resolution = size, .seed = seed, .count = count},
            settings_file.path());
        auto engine = session->scanner_engine();
        gemsight::core::StopEvent stop_event;
        state.ResumeTiming();
        engine->execute(stop_event);
        state.PauseTiming();
        virtual_seconds = session->virtual_seconds();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["virtual_s"] = virtual_seconds;
}

BENCHMARK(BM_FullScan)
    ->Args({1920, 1080, 60})
    ->Args({2560, 1440, 60})
    ->Args({1280, 720, 60})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
