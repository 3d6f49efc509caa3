// Capture of a live X11 client area with MIT-SHM against plain XGetImage, and the per-cell recognition
// pass on a live simulated game window (panel capture included) against the whole-frame pass, at
// 1080p, 1440p and 2160p. Starts its own Xvfb (3840x2160, no window manager) and ends it at exit.
#include "core/in_memory_image_source.hpp"
#include "layout/resolution_1080p.hpp"
#include "logging/log_core.hpp"
#include "platform/frame_memory.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "private_x_server.hpp"
#include "scanner/recognition_pass.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "test_window.hpp"
#include "window/scaling_image_source.hpp"
#include "window/window_actions_adapter.hpp"
#include "window/window_manager.hpp"
#include "window/window_utils.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace gemsight;

// The X server, one client showing the game and the desktops that read it.
struct LiveScreen {
    LiveScreen() : server({.width = 3840, .height = 2160, .window_manager = false}) {
        platform::keep_frame_buffers_resident();
        logging::remove_default_sink(); // the pass logs at INFO: measure recognition, not the console
        if (!server.running()) {
            return;
        }
        client = std::make_unique<testing::TestClient>(server.display_name());
        shm = platform::x11::X11Desktop::open({.display_name = server.display_name()});
        plain = platform::x11::X11Desktop::open(
            {.display_name = server.display_name(), .use_shared_memory = false});
        ctx = wiring::get_scanner_context_dep();
        data =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    }

    // Shows the game at `size` in the window "Norvane" at the screen's corner; returns its handle.
    unsigned long show(core::Size size) {
        if (const auto it = windows.find(size); it != windows.end()) {
            return it->second;
        }
        for (const auto& [_, window] : windows) {
            client->destroy_window(window);
        }
        windows.clear();
        auto game = sim::NorvaneGame::generate(data, {.count = 20, .seed = 5});
        game.select(3);
        frame = sim::render_offline(game, size).image;
        const auto window = client->create_window({.title = "Norvane",
                                                   .x = 0,
                                                   .y = 0,
                                                   .width = size.width,
                                                   .height = size.height,
                                                   .decorated = false});
        client->put_image(window, frame);
        windows[size] = window;
        return window;
    }

    testing::PrivateXServer server;
    std::unique_ptr<testing::TestClient> client;
    std::shared_ptr<platform::x11::X11Desktop> shm;
    std::shared_ptr<platform::x11::X11Desktop> plain;
    scanner::ScannerContext ctx;
    std::shared_ptr<const sim::SimGameData> data;
    std::map<core::Size, unsigned long> windows; // the one window on screen, by size
    cv::Mat frame;
};

LiveScreen& live() {
    static LiveScreen screen;
    return screen;
}

core::Size size_of(const benchmark::State& state, int first_arg) {
    return {static_cast<int>(state.range(first_arg)), static_cast<int>(state.range(first_arg + 1))};
}

// The window layer's whole capture: screen pixels to the caller's own BGR image.
void BM_CaptureClientArea(benchmark::State& state) {
    auto& screen = live();
    if (!screen.server.running()) {
        state.SkipWithError(screen.server.reason().c_str());
        return;
    }
    const bool shared_memory = state.range(0) == 1;
    const core::Size size = size_of(state, 1);
    const window::WindowObject window{screen.show(size), "Norvane"};
    platform::Desktop& desktop = shared_memory ? *screen.shm : *screen.plain;
    if (cv::norm(window::screenshot_window(desktop, window), screen.frame, cv::NORM_INF) != 0.0) {
        state.SkipWithError("capture differs from the window's pixels");
        return;
    }
    for (auto _ : state) {
        cv::Mat image = window::screenshot_window(desktop, window);
        benchmark::DoNotOptimize(image.data);
    }
    state.SetLabel(shared_memory ? "XShm" : "XGetImage");
}
BENCHMARK(BM_CaptureClientArea)
    ->ArgNames({"shm", "w", "h"})
    ->Args({1, 1920, 1080})
    ->Args({0, 1920, 1080})
    ->Args({1, 2560, 1440})
    ->Args({0, 2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The production stack of one engine over the live window: manager, adapter, scaling source.
struct LiveStack {
    explicit LiveStack(LiveScreen& screen)
        : manager(std::make_shared<window::WindowManager>(screen.shm, std::vector<std::string>{"Norvane"})),
          adapter(std::make_shared<window::WindowActionsAdapter>(manager)), scaling(adapter) {}
    std::shared_ptr<window::WindowManager> manager;
    std::shared_ptr<window::WindowActionsAdapter> adapter;
    window::ScalingImageSource scaling;
};

// One cell's recognition as the grid engines run it: capture of the detail panel, scaling, reading.
void BM_RecognitionPassLive(benchmark::State& state) {
    auto& screen = live();
    if (!screen.server.running()) {
        state.SkipWithError(screen.server.reason().c_str());
        return;
    }
    screen.show(size_of(state, 0));
    LiveStack stack(screen);
    const layout::Resolution1080p profile;
    core::InMemoryImageSource whole(stack.scaling.screenshot());
    if (scanner::recognize_essence(stack.scaling, screen.ctx, profile) !=
        scanner::recognize_essence(whole, screen.ctx, profile)) {
        state.SkipWithError("the panel pass reads differently from the whole-frame pass");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner::recognize_essence(stack.scaling, screen.ctx, profile));
    }
}

// Peer: the same pass after capturing and scaling the whole client area, as before.
void BM_RecognitionPassLiveWholeFrame(benchmark::State& state) {
    auto& screen = live();
    if (!screen.server.running()) {
        state.SkipWithError(screen.server.reason().c_str());
        return;
    }
    screen.show(size_of(state, 0));
    LiveStack stack(screen);
    const layout::Resolution1080p profile;
    for (auto _ : state) {
        auto frame = core::InMemoryImageSource::cache_from(stack.scaling);
        benchmark::DoNotOptimize(scanner::recognize_essence(frame, screen.ctx, profile));
    }
}

BENCHMARK(BM_RecognitionPassLive)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RecognitionPassLiveWholeFrame)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
