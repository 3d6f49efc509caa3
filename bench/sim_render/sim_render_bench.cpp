// Frame rendering of the simulated game: a fresh selection each frame, as during a scan, with a plain
// frame copy of the same size as the peer.
#include "sim/model/norvane_game.hpp"
#include "sim/render/screen_renderer.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using gemsight::sim::NorvaneGame;

std::shared_ptr<const gemsight::sim::SimGameData> game_data() {
    static const auto data = std::make_shared<const gemsight::sim::SimGameData>(
        gemsight::sim::SimGameData::load(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources/data/v2"));
    return data;
}

void BM_RenderEssenceScreen(benchmark::State& state) {
    const gemsight::core::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    gemsight::sim::InventoryOptions options;
    options.count = 225;
    options.seed = 5;
    NorvaneGame game = NorvaneGame::generate(game_data(), options);
    gemsight::sim::ScreenRenderer renderer;
    int index = 0;
    for (auto _ : state) {
        game.select(index);
        index = (index + 1) % 45;
        benchmark::DoNotOptimize(renderer.render(game, size));
    }
}
BENCHMARK(BM_RenderEssenceScreen)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

void BM_FrameCopyPeer(benchmark::State& state) {
    const cv::Mat frame(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)), CV_8UC3,
                        cv::Scalar::all(40));
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.clone());
    }
}
BENCHMARK(BM_FrameCopyPeer)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

} // namespace
