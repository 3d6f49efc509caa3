#include "window/scaling_image_source.hpp"

#include "logging/log_core.hpp"
#include "scaling_fakes.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>

namespace gemsight::window {
namespace {

using testing::FakeImageSource;

struct ScaleCase {
    int physical_width;
    int physical_height;
    int logical_width;
    int logical_height;
    double scale;
};

class ScalingImageSourceTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalingImageSourceTest, ResizesWholeCapturesToTheLogicalSize) {
    const auto& c = GetParam();
    auto fake = std::make_shared<FakeImageSource>(c.physical_width, c.physical_height);
    ScalingImageSource source(fake);
    EXPECT_DOUBLE_EQ(source.scale_factor(), c.scale);
    EXPECT_EQ(source.physical_size(), (core::Size{c.physical_width, c.physical_height}));
    EXPECT_EQ(source.logical_size(), (core::Size{c.logical_width, c.logical_height}));
    EXPECT_EQ(source.get_client_size(), (core::Size{c.logical_width, c.logical_height}));

    const cv::Mat frame = source.screenshot();
    ASSERT_EQ(frame.size(), cv::Size(c.logical_width, c.logical_height));
    ASSERT_EQ(frame.type(), CV_8UC3);

    // Shrinking averages (INTER_AREA); enlarging is bilinear; at scale 1 the capture is untouched.
    const cv::Size logical(c.logical_width, c.logical_height);
    cv::Mat area;
    cv::Mat linear;
    cv::resize(fake->frame, area, logical, 0, 0, cv::INTER_AREA);
    cv::resize(fake->frame, linear, logical, 0, 0, cv::INTER_LINEAR);
    const cv::Mat& expected = c.scale < 1.0 ? area : linear;
    const cv::Mat& other = c.scale < 1.0 ? linear : area;
    EXPECT_EQ(cv::norm(frame, expected, cv::NORM_INF), 0.0);
    if (c.scale == 1.0) {
        EXPECT_EQ(cv::norm(frame, fake->frame, cv::NORM_INF), 0.0);
    } else if (c.scale != 0.5) { // halving averages 2x2 blocks under both
        EXPECT_GT(cv::norm(frame, other, cv::NORM_INF), 0.0) << "the two interpolations should differ here";
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, ScalingImageSourceTest,
    ::testing::Values(ScaleCase{2560, 1440, 1920, 1080, 0.75}, ScaleCase{960, 540, 1920, 1080, 2.0},
                      ScaleCase{1920, 1080, 1920, 1080, 1.0}, ScaleCase{1366, 768, 1921, 1080, 1.40625},
                      ScaleCase{1024, 768, 1920, 1440, 1.875}, ScaleCase{5120, 1440, 3840, 1080, 0.75},
                      ScaleCase{3840, 2160, 1920, 1080, 0.5}),
    [](const auto& info) {
        return std::to_string(info.param.physical_width) + "x" + std::to_string(info.param.physical_height);
    });

TEST(ScalingImageSourceRegionTest, CapturesOnlyThePhysicalRectangleBehindARegion) {
    auto fake = std::make_shared<FakeImageSource>(2560, 1440);
    ScalingImageSource source(fake);
    const cv::Mat full = source.screenshot();

    struct Case {
        core::Region region;
        cv::Rect expected;  // in the logical frame
        core::Region asked; // the physical capture behind it; empty when nothing is captured
    };
    // 2560 / 1920: the grids share a boundary every 3 logical (4 physical) pixels.
    const Case cases[] = {
        {{{1508, 358}, {1700, 390}}, cv::Rect(1508, 358, 192, 32), {{2008, 476}, {2268, 520}}},
        {{{1900, 1070}, {1950, 1100}}, cv::Rect(1900, 1070, 20, 10), {{2532, 1424}, {2560, 1440}}}, // clipped
        {{{1453, 950}, {1454, 951}}, cv::Rect(1453, 950, 1, 1), {{1936, 1264}, {1940, 1268}}},
        {{{-5, -5}, {2, 2}}, cv::Rect(0, 0, 2, 2), {{0, 0}, {4, 4}}},
        {{{10, 10}, {10, 10}}, cv::Rect(10, 10, 0, 0), {}},
    };
    fake->regions_asked.clear();
    for (const auto& c : cases) {
        const int before = fake->captures;
        const cv::Mat crop = source.screenshot(c.region);
        ASSERT_EQ(crop.size(), c.expected.size()) << c.region;
        EXPECT_EQ(crop.type(), CV_8UC3);
        if (c.asked.empty()) {
            EXPECT_EQ(fake->captures, before) << "an empty region needs no capture";
            continue;
        }
        ASSERT_EQ(fake->captures, before + 1);
        EXPECT_EQ(fake->regions_asked.back(), std::optional<core::Region>(c.asked)) << c.region;
        EXPECT_LE(cv::norm(crop, full(c.expected), cv::NORM_INF), 1.0) << c.region;
    }
}

// A region read on its own equals the same region cut from the resized whole frame, up to the
// resampling's rounding; the largest difference seen over many regions is reported.
TEST_P(ScalingImageSourceTest, RegionsMatchCropsOfTheWholeResizedFrame) {
    const auto& c = GetParam();
    auto fake = std::make_shared<FakeImageSource>(c.physical_width, c.physical_height);
    ScalingImageSource source(fake);
    const cv::Mat full = source.screenshot().clone();
    cv::RNG rng(7);
    double largest = 0.0;
    std::int64_t captured_pixels = 0;
    for (int i = 0; i < 60; ++i) {
        const int x0 = rng.uniform(0, c.logical_width - 1);
        const int y0 = rng.uniform(0, c.logical_height - 1);
        const int x1 = std::min(x0 + rng.uniform(1, 400), c.logical_width);
        const int y1 = std::min(y0 + rng.uniform(1, 400), c.logical_height);
        const cv::Mat crop = source.screenshot(core::Region{{x0, y0}, {x1, y1}});
        ASSERT_EQ(crop.size(), cv::Size(x1 - x0, y1 - y0));
        largest = std::max(largest, cv::norm(crop, full(cv::Rect(x0, y0, x1 - x0, y1 - y0)), cv::NORM_INF));
        const auto& asked = fake->regions_asked.back();
        ASSERT_TRUE(asked.has_value());
        captured_pixels += static_cast<std::int64_t>(asked->width()) * asked->height();
    }
    std::cout << "largest pixel difference at " << c.physical_width << "x" << c.physical_height << ": "
              << largest << "\n";
    RecordProperty("largest_pixel_difference", std::to_string(largest));
    EXPECT_LE(largest, 1.0);
    // The point of it: far less than a whole frame per region, except where the grids never meet.
    const bool grids_meet =
        std::gcd(c.physical_width, c.logical_width) > 1 && std::gcd(c.physical_height, c.logical_height) > 1;
    if (grids_meet) {
        EXPECT_LT(captured_pixels, 60LL * c.physical_width * c.physical_height / 4);
    }
}

// Polls reuse the resize of pixels that did not change; a screen that changed between two polls is
// never answered from the earlier one, and each capture is the caller's own to draw on.
TEST_P(ScalingImageSourceTest, RepeatedCapturesFollowTheScreenExactly) {
    const auto& c = GetParam();
    auto fake = std::make_shared<FakeImageSource>(c.physical_width, c.physical_height);
    ScalingImageSource polled(fake);
    const core::Region panel{{1400, 100}, {1900, 900}};
    for (int poll = 0; poll < 4; ++poll) {
        SCOPED_TRACE(poll);
        if (poll == 2) {
            // One physical pixel inside the panel changes, as a half-drawn frame would.
            const int x = c.physical_width * 1500 / c.logical_width;
            const int y = c.physical_height * 500 / c.logical_height;
            fake->frame.at<cv::Vec3b>(y, x) = cv::Vec3b(0, 255, 0) - fake->frame.at<cv::Vec3b>(y, x);
        }
        // A source made now has never seen an earlier frame.
        ScalingImageSource fresh(fake);
        cv::Mat region = polled.screenshot(panel);
        cv::Mat whole = polled.screenshot();
        EXPECT_EQ(cv::norm(region, fresh.screenshot(panel), cv::NORM_INF), 0.0);
        EXPECT_EQ(cv::norm(whole, fresh.screenshot(), cv::NORM_INF), 0.0);
        region.setTo(cv::Scalar::all(0));
        if (c.scale != 1.0) { // unscaled, the whole frame is the source's own capture
            whole.setTo(cv::Scalar::all(0));
        }
    }
}

TEST(ScalingImageSourceResizeTest, KeepsTheSizeMeasuredAtConstruction) {
    auto fake = std::make_shared<FakeImageSource>(2560, 1440);
    ScalingImageSource source(fake);
    fake->set_frame(1280, 1024); // the window was resized while an engine ran
    EXPECT_EQ(source.get_client_size(), (core::Size{1920, 1080}));
    EXPECT_EQ(source.screenshot().size(), cv::Size(1920, 1080));
    EXPECT_EQ(fake->size_queries, 1);
}

TEST(ScalingImageSourceErrorTest, RefusesAnEmptyClientArea) {
    for (const auto& [width, height] : {std::pair{0, 1080}, std::pair{1920, 0}}) {
        auto fake = std::make_shared<FakeImageSource>(width, height);
        try {
            ScalingImageSource source(fake);
            ADD_FAILURE() << width << "x" << height;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "physical_width and physical_height must be positive integers");
        }
        EXPECT_EQ(fake->captures, 0);
    }
}

class DebugLineSink : public logging::Sink {
public:
    void write(const logging::LogRecord& record) override {
        if (record.message.starts_with("ScalingImageSource:")) {
            const std::lock_guard lock(mutex);
            lines.push_back(record.message);
        }
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(ScalingImageSourceLogTest, LogsTheMeasuredSizesWithFourDecimals) {
    auto sink = std::make_shared<DebugLineSink>();
    const auto id = logging::log_core().add_sink(sink, logging::LogLevel::DEBUG);
    { ScalingImageSource source(std::make_shared<FakeImageSource>(1360, 768)); }
    logging::log_core().remove_sink(id);
    EXPECT_EQ(sink->lines, std::vector<std::string>{
                               "ScalingImageSource: physical=1360x768 -> logical=1920x1084 (scale=1.4118)"});
}

} // namespace
} // namespace gemsight::window
