// Whole-inventory scans of a five-page simulated game that answers clicks after 30-120 ms (and
// after 10-30 ms), fixed waits against adaptive waits in the same run, all in virtual time.
// Counters: virtual seconds per essence (mean over the run and median over the essences, an
// essence's time running from its click to the next essence's click), captures per essence and
// capped waits per essence. `clicks=0` scans with both actions set to keep (reading only).
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"
#include "logging/log_core.hpp"
#include "sim/host/display_lag.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using namespace gemsight;

constexpr int kEssences = 225; // five pages of 45 at 1920x1080

const tool::SimWorld& world() {
    static const bool quiet = [] {
        logging::remove_default_sink();
        return true;
    }();
    (void)quiet;
    return tool::SimWorld::get(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2");
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void BM_ScanThroughput(benchmark::State& state) {
    const bool adaptive = state.range(0) == 1;
    const sim::Latency latency{.min_ms = static_cast<int>(state.range(1)),
                               .max_ms = static_cast<int>(state.range(2))};
    const bool clicks = state.range(3) == 1;
    const tool::SimWorld& sim_world = world();
    std::vector<double> essence_seconds;
    double virtual_seconds = 0.0;
    long captures = 0;
    long capped = 0;
    long essences = 0;
    std::uint64_t seed = 20;
    for (auto _ : state) {
        settings::UserSetting setting;
        setting.fast_scan = adaptive;
        if (!clicks) {
            setting.treasure_action = settings::Action::KEEP;
            setting.trash_action = settings::Action::KEEP;
        }
        tool::TemporarySettingsFile settings_file;
        tool::SimSession session(
            sim_world, {.seed = seed++, .count = kEssences, .user_setting = setting, .latency = latency},
            settings_file.path());
        auto& clock = session.desktop().virtual_clock();
        std::vector<platform::Clock::time_point> cell_clicks;
        const int hook = session.desktop().add_input_hook([&](const platform::fake::MouseEvent& event) {
            const sim::GameLayout layout(session.game().window().client_size());
            if (event.kind == platform::fake::MouseEventKind::click &&
                layout.to_ui(event.client.x) < layout.panel().x0) {
                cell_clicks.push_back(clock.now());
            }
        });
        auto engine = session.scanner_engine();
        const int captures_before = session.desktop().capture_count();
        core::StopEvent stop_event;
        engine->execute(stop_event);
        session.desktop().remove_input_hook(hook);

        if (engine->get_total_essence_count() != kEssences) {
            state.SkipWithError("the scan did not judge every essence");
            return;
        }
        cell_clicks.push_back(clock.now());
        for (std::size_t i = 1; i < cell_clicks.size(); ++i) {
            essence_seconds.push_back(
                std::chrono::duration<double>(cell_clicks[i] - cell_clicks[i - 1]).count());
        }
        virtual_seconds += session.virtual_seconds();
        captures += session.desktop().capture_count() - captures_before;
        capped += engine->adaptive_wait_statistics().capped;
        essences += kEssences;
    }
    state.counters["s_per_essence"] = virtual_seconds / static_cast<double>(essences);
    state.counters["median_s_per_essence"] = median(essence_seconds);
    state.counters["captures_per_essence"] = static_cast<double>(captures) / static_cast<double>(essences);
    state.counters["capped_per_essence"] = static_cast<double>(capped) / static_cast<double>(essences);
    state.SetLabel(adaptive ? "adaptive" : "fixed");
}
BENCHMARK(BM_ScanThroughput)
    ->ArgNames({"adaptive", "min_ms", "max_ms", "clicks"})
    ->Args({0, 30, 120, 1})
    ->Args({1, 30, 120, 1})
    ->Args({0, 10, 30, 1})
    ->Args({1, 10, 30, 1})
    ->Args({0, 30, 120, 0})
    ->Args({1, 30, 120, 0})
    ->Args({1, 10, 30, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
