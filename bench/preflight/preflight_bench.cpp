// Cost of one preflight on a simulated game window: the whole run with the fake desktop's capture and
// the matchers asked for as the service asks at every run (BM_Preflight), and the checks alone on a
// frame already captured (BM_PreflightChecksOnly), at 1920x1080 and 2560x1440, with the program's own
// templates; and the matchers' look-up alone, with the shipped templates and with an active template
// profile (BM_PreflightMatchers).
#include "core/utf8_path.hpp"
#include "logging/log_core.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "preflight/preflight_runner.hpp"
#include "profiles/template_profile_store.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gemsight;

struct Shared {
    Shared() {
        logging::remove_default_sink();
        matchers = wiring::get_preflight_matchers();
        data =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    }
    cv::Mat frame(core::Size size) {
        auto& image = frames[{size.width, size.height}];
        if (image.empty()) {
            auto game = sim::NorvaneGame::generate(data, {.count = 20, .seed = 5});
            game.select(3);
            image = sim::render_offline(game, size).image;
        }
        return image;
    }
    preflight::PreflightMatchers matchers;
    std::shared_ptr<const sim::SimGameData> data;
    std::map<std::pair<int, int>, cv::Mat> frames;
    settings::UserSetting setting;
};

Shared& shared() {
    static Shared instance;
    return instance;
}

// A probe that hands out a frame already captured (a fresh header over the same pixels).
class StoredFrameProbe final : public preflight::GameWindowProbe {
public:
    explicit StoredFrameProbe(cv::Mat frame) : frame_(std::move(frame)) {}
    preflight::WindowObservation observe() override {
        preflight::WindowObservation observation;
        observation.facts = {.found = true, .minimised = false, .foreground = true, .title = "Norvane"};
        observation.client_size = core::Size{frame_.cols, frame_.rows};
        observation.capture = frame_;
        return observation;
    }

private:
    cv::Mat frame_;
};

void BM_Preflight(benchmark::State& state) {
    const core::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    auto& s = shared();
    platform::fake::FakeDesktop desktop(platform::fake::FakeDesktop::Options{.screen_size = {3840, 2160}});
    desktop.add_window({.title = "Norvane", .client_size = size, .foreground = true, .image = s.frame(size)});
    auto manager = std::make_shared<window::WindowManager>(
        std::shared_ptr<platform::Desktop>(&desktop, [](platform::Desktop*) {}),
        std::vector<std::string>{"Norvane"});
    preflight::DesktopGameWindowProbe probe(manager);
    for (auto _ : state) {
        const auto report = preflight::run_preflight(probe, preflight::PreflightScreen::essence,
                                                     wiring::get_preflight_matchers(), s.setting,
                                                     *wiring::get_static_game_data());
        if (report.status() != preflight::CheckStatus::ok) {
            state.SkipWithError("the clean game did not pass");
            break;
        }
    }
}
BENCHMARK(BM_Preflight)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

void BM_PreflightChecksOnly(benchmark::State& state) {
    const core::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    auto& s = shared();
    StoredFrameProbe probe(s.frame(size));
    for (auto _ : state) {
        benchmark::DoNotOptimize(preflight::run_preflight(probe, preflight::PreflightScreen::essence,
                                                          s.matchers, s.setting,
                                                          *wiring::get_static_game_data()));
    }
}
BENCHMARK(BM_PreflightChecksOnly)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// Asking for the matchers when nothing changed: a look at the profile folder and cached recognizers.
void BM_PreflightMatchers(benchmark::State& state) {
    auto& s = shared();
    const bool with_profile = state.range(0) != 0;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gemsight-preflight-bench-" + std::to_string(::getpid()));
    if (with_profile) {
        // Every template the game's own look gives, as a calibration would save them.
        profiles::TemplateProfileStore store(root);
        profiles::ProfileManifest manifest{.name = "bench",
                                           .created_at = profiles::current_utc_timestamp(),
                                           .client_width = 1920,
                                           .client_height = 1080,
                                           .screens = {profiles::ProfileScreen::essence}};
        std::vector<profiles::ProfileTemplate> templates;
        sim::ScreenRenderer renderer;
        for (const auto& made : sim::make_templates(s.data, renderer)) {
            const std::string file = core::utf8_text(made.relative_path.filename());
            manifest.templates.push_back({file, "bench"});
            templates.push_back({file, made.image});
        }
        store.save("bench", manifest, templates, profiles::ExistingProfile::replace);
        wiring::use_template_profile_dir(store.profile_dir("bench"));
        state.SetLabel(std::to_string(templates.size()) + " templates in the profile");
    }
    (void)wiring::get_preflight_matchers(); // the recognizers are built once
    for (auto _ : state) {
        benchmark::DoNotOptimize(wiring::get_preflight_matchers());
    }
    wiring::use_template_profile_dir({});
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_PreflightMatchers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
