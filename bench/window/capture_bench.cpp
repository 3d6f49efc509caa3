// Cost of converting a captured 2560x1440 screen bitmap into the caller's BGR image, against a plain
// copy of the same bytes as the floor, and of a whole capture through the fake desktop.
#include "platform/fake/fake_desktop.hpp"
#include "window/window_utils.hpp"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using gemsight::platform::ScreenBitmap;

ScreenBitmap make_bitmap(int bits_per_pixel) {
    ScreenBitmap bitmap;
    bitmap.width = 2560;
    bitmap.height = 1440;
    bitmap.bits_per_pixel = bits_per_pixel;
    const std::size_t row = (2560U * static_cast<std::size_t>(bits_per_pixel / 8) + 3) / 4 * 4;
    bitmap.bits.resize(row * 1440U);
    for (std::size_t i = 0; i < bitmap.bits.size(); ++i) {
        bitmap.bits[i] = static_cast<std::uint8_t>(i * 31);
    }
    return bitmap;
}

void BM_BitmapToBgr(benchmark::State& state) {
    const ScreenBitmap bitmap = make_bitmap(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cv::Mat image = gemsight::window::detail::bitmap_to_bgr(bitmap);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_BitmapToBgr)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// The floor: copying the bitmap's bytes once.
void BM_CopyBytes(benchmark::State& state) {
    const ScreenBitmap bitmap = make_bitmap(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> copy(bitmap.bits.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bitmap.bits.data(), bitmap.bits.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBytes)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ScreenshotWindowFake(benchmark::State& state) {
    gemsight::platform::fake::FakeDesktop desktop({.screen_size = {2560, 1440}, .bits_per_pixel = 32});
    const auto handle =
        desktop.add_window({.title = "Norvane", .client_size = {2560, 1440}, .fill = {1, 2, 3}});
    const gemsight::window::WindowObject window{handle, "Norvane"};
    for (auto _ : state) {
        cv::Mat image = gemsight::window::screenshot_window(desktop, window);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_ScreenshotWindowFake)->Unit(benchmark::kMillisecond);

} // namespace
