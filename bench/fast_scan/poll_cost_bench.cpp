// What one poll of a fast scan costs on a live X11 window through the production stack (window
// manager, actions adapter, scaling source): after a cell click, the card and the detail panel
// captured and compared with what they showed before; after a button click, the button captured
// and read by its recognizer. Peer: one whole-client capture. Starts its own Xvfb.
#include "layout/resolution_1080p.hpp"
#include "logging/log_core.hpp"
#include "platform/frame_memory.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "private_x_server.hpp"
#include "scanner/adaptive_cell_waits.hpp"
#include "scanner/screen_waiter.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "test_window.hpp"
#include "window/scaling_image_source.hpp"
#include "window/window_actions_adapter.hpp"
#include "window/window_manager.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace gemsight;

struct LiveScreen {
    LiveScreen() : server({.width = 2560, .height = 1440, .window_manager = false}) {
        platform::keep_frame_buffers_resident();
        logging::remove_default_sink();
        if (!server.running()) {
            return;
        }
        client = std::make_unique<testing::TestClient>(server.display_name());
        desktop = platform::x11::X11Desktop::open({.display_name = server.display_name()});
        ctx = wiring::get_scanner_context_dep();
        data =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    }

    void show(core::Size size) {
        if (shown == size) {
            return;
        }
        if (window != 0) {
            client->destroy_window(window);
        }
        auto game = sim::NorvaneGame::generate(data, {.count = 20, .seed = 5});
        game.select(3);
        window = client->create_window({.title = "Norvane",
                                        .x = 0,
                                        .y = 0,
                                        .width = size.width,
                                        .height = size.height,
                                        .decorated = false});
        client->put_image(window, sim::render_offline(game, size).image);
        shown = size;
    }

    testing::PrivateXServer server;
    std::unique_ptr<testing::TestClient> client;
    std::shared_ptr<platform::x11::X11Desktop> desktop;
    scanner::ScannerContext ctx;
    std::shared_ptr<const sim::SimGameData> data;
    unsigned long window = 0;
    core::Size shown{};
};

LiveScreen& live() {
    static LiveScreen screen;
    return screen;
}

struct Stack {
    explicit Stack(LiveScreen& screen)
        : manager(
              std::make_shared<window::WindowManager>(screen.desktop, std::vector<std::string>{"Norvane"})),
          adapter(std::make_shared<window::WindowActionsAdapter>(manager)),
          scaling(std::make_shared<window::ScalingImageSource>(adapter)) {}
    std::shared_ptr<window::WindowManager> manager;
    std::shared_ptr<window::WindowActionsAdapter> adapter;
    std::shared_ptr<window::ScalingImageSource> scaling;
};

bool ready(benchmark::State& state, core::Size size) {
    auto& screen = live();
    if (!screen.server.running()) {
        state.SkipWithError(screen.server.reason().c_str());
        return false;
    }
    screen.show(size);
    return true;
}

core::Size size_of(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// After a cell click: the clicked card and the panel, each compared with its earlier look.
void BM_CellPoll(benchmark::State& state) {
    if (!ready(state, size_of(state))) {
        return;
    }
    auto& screen = live();
    Stack stack(screen);
    const layout::Resolution1080p profile;
    const core::StopEvent stop;
    scanner::AdaptiveCellWaits waits(screen.ctx, *stack.scaling, *stack.adapter, profile, stop);
    const core::Point icon{profile.essence_icon_x_list().at(4), profile.essence_icon_y_list().at(2)};
    const cv::Mat card_before = stack.scaling->screenshot(waits.card_region(icon.x, icon.y));
    const cv::Mat panel_before = waits.capture_panel();
    for (auto _ : state) {
        const cv::Mat card = stack.scaling->screenshot(waits.card_region(icon.x, icon.y));
        const cv::Mat panel = stack.scaling->screenshot(waits.panel_region());
        benchmark::DoNotOptimize(scanner::same_pixels(card, card_before) &&
                                 scanner::same_pixels(panel, panel_before));
    }
}

// After a button click: the lock button captured and read.
void BM_ButtonPoll(benchmark::State& state) {
    if (!ready(state, size_of(state))) {
        return;
    }
    auto& screen = live();
    Stack stack(screen);
    const layout::Resolution1080p profile;
    for (auto _ : state) {
        const cv::Mat button = stack.scaling->screenshot(profile.LOCK_BUTTON_ROI());
        benchmark::DoNotOptimize(screen.ctx.lock_status_recognizer->recognize_roi_fallback(
            button, core::LockStatusLabel::MAYBE_LOCKED));
    }
}

// Peer: one capture of the whole client area through the same stack.
void BM_WholeFrameCapture(benchmark::State& state) {
    if (!ready(state, size_of(state))) {
        return;
    }
    Stack stack(live());
    for (auto _ : state) {
        benchmark::DoNotOptimize(stack.scaling->screenshot().data);
    }
}

BENCHMARK(BM_CellPoll)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ButtonPoll)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WholeFrameCapture)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
