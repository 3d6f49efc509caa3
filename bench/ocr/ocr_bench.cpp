// OCR on the stat-name crops a calibration cuts: the simulated game's panel rendered for each essence
// of a 60-essence inventory, in its own look and each shipped skin, at 1920x1080 and 2560x1440, scaled
// to the logical size and cut at the layout's stat rows. One iteration reads every distinct crop once.
// Counters: ms_per_crop (reading and matching one crop), and the labels before any vote, per crop of
// the inventory and per distinct crop (right / wrong / unknown against the names the game drew), and
// after each drawn name's crops voted (names_*).
#include "game_data/static_game_data.hpp"
#include "logging/log_core.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"
#include "recognition/ocr/text_reader_factory.hpp"
#include "stat_name_crops.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace ocr = gemsight::recognition::ocr;

const char* const skins[] = {"", "noto_slate", "uming_ink"};
const gemsight::core::Size sizes[] = {{1920, 1080}, {2560, 1440}};

// args: skin (0 the game's own look, 1 Noto, 2 UMing), size (0 1920x1080, 1 2560x1440)
void BM_StatNameOcr(benchmark::State& state) {
    gemsight::logging::remove_default_sink();
    const auto reader = ocr::prepare_text_reader();
    if (!reader) {
        state.SkipWithError("no OCR in this build or on this machine");
        return;
    }
    const std::filesystem::path source(GEMSIGHT_SOURCE_DIR);
    const gemsight::game_data::StaticGameData data(source / "resources" / "data" / "v2");
    // A fresh labeller per run: nothing is cached between runs.
    const ocr::StatNameLabeller labeller(ocr::StatNameLabeller::stat_names(data), reader);
    gemsight::testing::StatNameCropOptions options;
    const std::string skin = skins[state.range(0)];
    if (!skin.empty()) {
        options.skin = source / "sim" / "skins" / (skin + ".json");
    }
    options.window_size = sizes[state.range(1)];
    const auto crops = gemsight::testing::cut_stat_name_crops(options);

    gemsight::testing::LabellingFigures figures;
    for (auto _ : state) {
        figures = gemsight::testing::measure_labelling(labeller, crops);
    }
    state.SetLabel((skin.empty() ? std::string("own look") : skin) + " " +
                   std::to_string(options.window_size.width) + "x" +
                   std::to_string(options.window_size.height));
    state.counters["ms_per_crop"] = figures.read_ms_total / figures.distinct;
    state.counters["crops"] = figures.crops;
    state.counters["distinct"] = figures.distinct;
    state.counters["crop_right"] = figures.per_crop.right;
    state.counters["crop_wrong"] = figures.per_crop.wrong;
    state.counters["crop_unknown"] = figures.per_crop.unknown;
    state.counters["distinct_right"] = figures.per_distinct.right;
    state.counters["distinct_wrong"] = figures.per_distinct.wrong;
    state.counters["distinct_unknown"] = figures.per_distinct.unknown;
    state.counters["names_right"] = figures.per_group.right;
    state.counters["names_wrong"] = figures.per_group.wrong;
    state.counters["names_unknown"] = figures.per_group.unknown;
}
BENCHMARK(BM_StatNameOcr)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
