// The capture's tone as a preflight answer.
#include "preflight/capture_check.hpp"

#include <opencv2/imgproc.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace gemsight::preflight {

namespace {

// About 20,000 pixels decide the tone; a 2560 x 1440 capture is sampled every 13th pixel each way.
constexpr int SAMPLE_TARGET_PIXELS = 20000;

int percentile(const std::array<int, 256>& histogram, int total, double fraction) {
    const int wanted = std::max(1, static_cast<int>(fraction * total));
    int seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[static_cast<std::size_t>(level)];
        if (seen >= wanted) {
            return level;
        }
    }
    return 255;
}

} // namespace

CaptureTone measure_capture_tone(const cv::Mat& capture) {
    if (capture.empty() || capture.depth() != CV_8U ||
        (capture.channels() != 1 && capture.channels() != 3 && capture.channels() != 4)) {
        throw std::invalid_argument("a capture must be a non-empty 8-bit image with 1, 3 or 4 channels");
    }
    const double area = static_cast<double>(capture.cols) * capture.rows;
    const int step = std::max(1, static_cast<int>(std::sqrt(area / SAMPLE_TARGET_PIXELS)));
    std::array<int, 256> histogram{};
    int total = 0;
    const int channels = capture.channels();
    for (int y = step / 2; y < capture.rows; y += step) {
        const auto* row = capture.ptr<std::uint8_t>(y);
        for (int x = step / 2; x < capture.cols; x += step) {
            const std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
            // The same weights as BGR to grey.
            const int grey =
                channels == 1 ? pixel[0] : (pixel[0] * 114 + pixel[1] * 587 + pixel[2] * 299 + 500) / 1000;
            ++histogram[static_cast<std::size_t>(grey)];
            ++total;
        }
    }
    return {.dark_level = percentile(histogram, total, 0.05),
            .bright_level = percentile(histogram, total, 0.99)};
}

CheckResult check_capture(const CaptureOutcome& outcome) {
    CheckResult result;
    result.id = "capture";
    const auto failed = [&](const std::string& error) {
        result.status = CheckStatus::fail;
        result.reason = "capture_failed";
        result.details = {{"error", error}};
        result.message = {fmt::format("无法截取游戏窗口：{}", error),
                          fmt::format("The game window could not be captured: {}", error)};
        result.fix = {"让游戏以无边框窗口模式运行，并确认窗口没有被关闭或最小化。",
                      "Run the game in borderless windowed mode and make sure its window is open and not "
                      "minimised."};
        return result;
    };
    if (const auto* error = std::get_if<std::string>(&outcome)) {
        return failed(*error);
    }
    const cv::Mat& capture = std::get<cv::Mat>(outcome);
    if (capture.empty()) {
        return failed("the capture is empty");
    }
    const CaptureTone tone = measure_capture_tone(capture);
    result.details = {{"width", capture.cols},
                      {"height", capture.rows},
                      {"dark_level", tone.dark_level},
                      {"bright_level", tone.bright_level}};
    if (tone.bright_level <= BLACK_MAX_BRIGHT_LEVEL) {
        result.status = CheckStatus::fail;
        result.reason = "black";
        result.message = {"游戏窗口的截图是黑的（或几乎全黑）：独占全屏、叠加层或受保护的画面会挡住截图。",
                          "The capture of the game window is black (or nearly): exclusive fullscreen, an "
                          "overlay or protected content hides the picture."};
        result.fix = {
            "把游戏切换为无边框窗口模式，并关闭覆盖在游戏上的叠加层（录屏、帧数显示、聊天软件等）。",
            "Switch the game to borderless windowed mode; turn off overlays (recording, FPS "
            "counters, chat apps)."};
        return result;
    }
    if (tone.dark_level >= WASHED_MIN_DARK_LEVEL) {
        result.status = CheckStatus::warn;
        result.reason = "washed_out";
        result.message = {
            fmt::format(
                "截图发白、对比度低（暗处亮度 {}，对比度 {}），像是开启了 HDR：颜色和文字可能识别不准。",
                tone.dark_level, tone.contrast()),
            fmt::format(
                "The capture looks washed out (dark areas at {}, contrast {}), as HDR makes it: colours "
                "and text may not be recognised.",
                tone.dark_level, tone.contrast())};
        result.fix = {"为游戏关闭 HDR / 自动 HDR（Windows 显示设置和游戏内设置）。",
                      "Turn off HDR / Auto HDR for the game (in Windows display settings and in the game)."};
        return result;
    }
    result.reason = "ok";
    result.message = {"游戏窗口截图正常。", "The capture of the game window looks normal."};
    return result;
}

} // namespace gemsight::preflight
