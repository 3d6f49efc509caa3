// Cost of one essence recognition pass (shipped templates, a skin, a skin with a template profile cut
// from it) and one scene check on a simulated 1080p frame.
#include "core/in_memory_image_source.hpp"
#include "core/utf8_path.hpp"
#include "layout/resolution_1080p.hpp"
#include "logging/log_core.hpp"
#include "profiles/template_profile_store.hpp"
#include "recognition/correlation_matcher.hpp"
#include "recognition/tasks/factories.hpp"
#include "scanner/recognition_pass.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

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
        profile_ctx = context_with_profile_cut_from(noto, data);
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(profile_root, ignored);
    }

    // A template profile of every template, cut from the game drawn by `renderer`, as the recognizers
    // read it once it is the active profile.
    scanner::ScannerContext context_with_profile_cut_from(sim::ScreenRenderer& renderer,
                                                          std::shared_ptr<const sim::SimGameData> data) {
        profiles::TemplateProfileStore store(profile_root);
        profiles::ProfileManifest manifest{.client_width = 1920, .client_height = 1080};
        std::vector<profiles::ProfileTemplate> templates;
        for (const auto& made : sim::make_templates(std::move(data), renderer)) {
            const std::string file = core::utf8_text(made.relative_path.filename());
            manifest.templates.push_back({file, "benchmark"});
            templates.push_back({file, made.image});
        }
        store.save("bench", manifest, templates);
        namespace tasks = recognition::tasks;
        const auto templates_override = tasks::template_override_for(store.profile_dir("bench"));
        scanner::ScannerContext with_profile = ctx;
        with_profile.attr_recognizer =
            tasks::prepare_attribute_recognizer(ctx.static_game_data, templates_override);
        with_profile.abandon_status_recognizer = tasks::prepare_abandon_status_recognizer(templates_override);
        with_profile.lock_status_recognizer = tasks::prepare_lock_status_recognizer(templates_override);
        with_profile.ui_scene_recognizer = tasks::prepare_ui_scene_recognizer(templates_override);
        return with_profile;
    }
    std::filesystem::path profile_root =
        std::filesystem::temp_directory_path() / ("gemsight-bench-profile-" + std::to_string(::getpid()));
    scanner::ScannerContext ctx;
    scanner::ScannerContext profile_ctx;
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

// The Noto panel with a template profile cut from the Noto look active: every row then reads.
void BM_RecognizeSkinnedEssenceWithProfile(benchmark::State& state) {
    auto& f = fixture();
    core::InMemoryImageSource source(f.skinned_frame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner::recognize_essence(source, f.profile_ctx, f.profile));
    }
}
BENCHMARK(BM_RecognizeSkinnedEssenceWithProfile)->Unit(benchmark::kMicrosecond);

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
