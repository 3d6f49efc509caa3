// Capture-to-logical scaling: ScalingImageSource::screenshot over an in-memory physical frame, with
// a plain copy of the same frame and the cheaper bilinear resize as peers measured in the same run.
#include "core/in_memory_image_source.hpp"
#include "window/scaling_image_source.hpp"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace {

cv::Mat make_frame(int width, int height) {
    cv::Mat frame(height, width, CV_8UC3);
    cv::RNG rng(42);
    rng.fill(frame, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    return frame;
}

// What the engines pay per capture on top of grabbing the pixels: whole-frame resize to 1920 x 1080.
void BM_ScalingScreenshot(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    auto source = std::make_shared<gemsight::core::InMemoryImageSource>(make_frame(width, height));
    gemsight::window::ScalingImageSource scaling(source);
    for (auto _ : state) {
        cv::Mat logical = scaling.screenshot();
        benchmark::DoNotOptimize(logical.data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(width) * height * 3);
}

// Peer: the same shrink with INTER_LINEAR, the interpolation used when enlarging.
void BM_LinearResizePeer(benchmark::State& state) {
    const cv::Mat frame = make_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(frame, out, cv::Size(1920, 1080), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
    }
}

// Peer: copying the physical frame once, a lower bound for any per-capture work.
void BM_FrameCopyPeer(benchmark::State& state) {
    const cv::Mat frame = make_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat out;
    for (auto _ : state) {
        frame.copyTo(out);
        benchmark::DoNotOptimize(out.data);
    }
}

// Region crops come from the resized frame, so a tiny crop costs a whole-frame resize too.
void BM_ScalingScreenshotRegion(benchmark::State& state) {
    auto source = std::make_shared<gemsight::core::InMemoryImageSource>(make_frame(2560, 1440));
    gemsight::window::ScalingImageSource scaling(source);
    const gemsight::core::Region probe{{1450, 947}, {1457, 954}};
    for (auto _ : state) {
        cv::Mat crop = scaling.screenshot(probe);
        benchmark::DoNotOptimize(crop.data);
    }
}

BENCHMARK(BM_ScalingScreenshot)->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearResizePeer)->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCopyPeer)->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalingScreenshotRegion)->Unit(benchmark::kMillisecond);

} // namespace
