// Cost of one preflight on a simulated game window: the whole run with the fake desktop's capture
// (BM_Preflight), and the checks alone on a frame already captured (BM_PreflightChecksOnly), at
// 1920x1080 and 2560x1440, with the program's own templates.
#include "logging/log_core.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "preflight/preflight_runner.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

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
        const auto report = preflight::run_preflight(probe, preflight::PreflightScreen::essence, s.matchers,
                                                     s.setting, *wiring::get_static_game_data());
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

} // namespace
