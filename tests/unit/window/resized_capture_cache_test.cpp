#include "window/resized_capture_cache.hpp"

#include "core/same_pixels.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace gemsight::window {
namespace {

cv::Mat pattern(int seed) {
    cv::Mat image(30, 40, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    return image;
}

// Resizes to three quarters and records what it was asked.
struct CountingResize {
    std::vector<cv::Mat> inputs;
    cv::Mat operator()(const cv::Mat& pixels) {
        inputs.push_back(pixels.clone());
        cv::Mat out;
        cv::resize(pixels, out, cv::Size(30, 22), 0.0, 0.0, cv::INTER_AREA);
        return out;
    }
};

cv::Mat expected_resize(const cv::Mat& pixels) {
    cv::Mat out;
    cv::resize(pixels, out, cv::Size(30, 22), 0.0, 0.0, cv::INTER_AREA);
    return out;
}

TEST(ResizedCaptureCacheTest, ReusesAResizeOnlyForTheSameRectangleShowingTheSamePixels) {
    const cv::Rect panel(100, 50, 40, 30);
    const cv::Rect card(10, 50, 40, 30);
    const cv::Mat still = pattern(1);
    cv::Mat changed = still.clone();
    changed.at<cv::Vec3b>(29, 39)[1] ^= 0x40; // the very last byte that could differ
    struct Step {
        const char* what;
        cv::Rect rectangle;
        cv::Mat pixels;
        bool resized_again;
    };
    const Step steps[] = {
        {"first capture", panel, still, true},
        {"the same pixels again", panel, still.clone(), false},
        {"one pixel changed", panel, changed, true},
        {"changed back", panel, still, true},
        {"the same pixels from another rectangle", card, still, true},
        {"the first rectangle is still remembered", panel, still, false},
    };
    ResizedCaptureCache cache;
    CountingResize resize;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t before = resize.inputs.size();
        const cv::Mat result = cache.resized(step.rectangle, step.pixels, std::ref(resize));
        EXPECT_EQ(resize.inputs.size(), before + (step.resized_again ? 1 : 0));
        EXPECT_TRUE(core::same_pixels(result, expected_resize(step.pixels)));
    }
}

TEST(ResizedCaptureCacheTest, EveryCallerGetsABufferOfItsOwn) {
    ResizedCaptureCache cache;
    CountingResize resize;
    const cv::Rect rectangle(0, 0, 40, 30);
    const cv::Mat pixels = pattern(2);
    cv::Mat first = cache.resized(rectangle, pixels, std::ref(resize));
    first.setTo(cv::Scalar::all(0)); // a caller drawing on its capture
    cv::Mat second = cache.resized(rectangle, pixels, std::ref(resize));
    EXPECT_TRUE(core::same_pixels(second, expected_resize(pixels)));
    second.setTo(cv::Scalar::all(255));
    EXPECT_TRUE(
        core::same_pixels(cache.resized(rectangle, pixels, std::ref(resize)), expected_resize(pixels)));
    EXPECT_EQ(resize.inputs.size(), 1U);
}

TEST(ResizedCaptureCacheTest, TheRectangleUsedLongestAgoMakesRoom) {
    ResizedCaptureCache cache(2);
    CountingResize resize;
    const cv::Mat pixels = pattern(3);
    const auto at = [](int x) { return cv::Rect(x, 0, 40, 30); };
    const struct {
        int x;
        bool resized_again;
    } uses[] = {{0, true}, {1, true}, {0, false}, {2, true} /* 1 leaves */, {0, false}, {1, true}};
    for (const auto& use : uses) {
        SCOPED_TRACE(use.x);
        const std::size_t before = resize.inputs.size();
        EXPECT_TRUE(
            core::same_pixels(cache.resized(at(use.x), pixels, std::ref(resize)), expected_resize(pixels)));
        EXPECT_EQ(resize.inputs.size(), before + (use.resized_again ? 1 : 0));
    }
}

} // namespace
} // namespace gemsight::window
