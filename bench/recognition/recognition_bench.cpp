// Cost of one essence recognition pass and one scene check on a simulated 1080p frame.
#include "core/in_memory_image_source.hpp"
#include "layout/resolution_1080p.hpp"
#include "logging/log_core.hpp"
#include "recognition/correlation_matcher.hpp"
#include "scanner/recognition_pass.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

using namespace gemsight;

struct Fixture {
    Fixture() {
        // The pass logs its result at INFO; measure recognition, not the console.
        logging::remove_default_sink();
        ctx = wiring::get_scanner_context_dep();
        auto data =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
        auto game = sim::NorvaneGame::generate(data, {.count = 20, .seed = 5});
        game.select(3);
        frame = sim::render_offline(game, {1920, 1080}).image;
        // The same panel in another font, whose rows match several names in part: each row then has
        // the ink beyond more than one match looked at.
        sim::ScreenRenderer noto(
            sim::load_skin(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / "noto_slate.json"));
        skinned_frame = noto.render(game, {1920, 1080});
    }
    scanner::ScannerContext ctx;
    layout::Resolution1080p profile;
    cv::Mat frame;
    cv::Mat skinned_frame;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// Three stat rows against every stat template, three level rows, rarity and both buttons.
void BM_RecognizeEssence(benchmark::State& state) {
    auto& f = fixture();
    core::InMemoryImageSource source(f.frame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner::recognize_essence(source, f.ctx, f.profile));
    }
}
BENCHMARK(BM_RecognizeEssence)->Unit(benchmark::kMicrosecond);

// The same pass on a panel drawn in the Noto skin.
void BM_RecognizeSkinnedEssence(benchmark::State& state) {
    auto& f = fixture();
    core::InMemoryImageSource source(f.skinned_frame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner::recognize_essence(source, f.ctx, f.profile));
    }
}
BENCHMARK(BM_RecognizeSkinnedEssence)->Unit(benchmark::kMicrosecond);

void BM_CheckScene(benchmark::State& state) {
    auto& f = fixture();
    core::InMemoryImageSource source(f.frame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner::check_scene(source, f.ctx, f.profile));
    }
}
BENCHMARK(BM_CheckScene)->Unit(benchmark::kMicrosecond);

// One stat row against every stat template: the bulk of a pass.
void BM_OneStatRow(benchmark::State& state) {
    auto& f = fixture();
    const auto roi = f.profile.STATS_0_ROI();
    const cv::Mat row = f.frame(cv::Rect(roi.x0(), roi.y0(), roi.width(), roi.height()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.ctx.attr_recognizer->recognize_roi(row));
    }
}
BENCHMARK(BM_OneStatRow)->Unit(benchmark::kMicrosecond);

// Peer: the same row matched the plain way, one cv::matchTemplate and cv::minMaxLoc per stat template.
void BM_OneStatRowPlainMatchTemplate(benchmark::State& state) {
    auto& f = fixture();
    const auto roi = f.profile.STATS_0_ROI();
    cv::Mat grey;
    for (auto _ : state) {
        cv::cvtColor(f.frame(cv::Rect(roi.x0(), roi.y0(), roi.width(), roi.height())), grey,
                     cv::COLOR_BGR2GRAY);
        double best = -1.0;
        for (const auto& [label, images] : f.ctx.attr_recognizer->templates()) {
            for (const auto& templ : images) {
                best = std::max(best, recognition::best_score_plain(grey, templ));
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_OneStatRowPlainMatchTemplate)->Unit(benchmark::kMicrosecond);

// Peer: converting the whole frame to grey, which reading levels from a full grey frame would cost per row.
void BM_FullFrameToGrey(benchmark::State& state) {
    auto& f = fixture();
    cv::Mat grey;
    for (auto _ : state) {
        cv::cvtColor(f.frame, grey, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize(grey.data);
    }
}
BENCHMARK(BM_FullFrameToGrey)->Unit(benchmark::kMicrosecond);

} // namespace
