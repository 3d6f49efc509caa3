#include "window/scaling_image_source.hpp"

#include "logging/log_core.hpp"
#include "scaling_fakes.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <mutex>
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
    if (c.scale != 1.0) {
        EXPECT_GT(cv::norm(frame, other, cv::NORM_INF), 0.0) << "the two interpolations should differ here";
    } else {
        EXPECT_EQ(cv::norm(frame, fake->frame, cv::NORM_INF), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, ScalingImageSourceTest,
    ::testing::Values(ScaleCase{2560, 1440, 1920, 1080, 0.75}, ScaleCase{960, 540, 1920, 1080, 2.0},
                      ScaleCase{1920, 1080, 1920, 1080, 1.0}, ScaleCase{1366, 768, 1921, 1080, 1.40625},
                      ScaleCase{1024, 768, 1920, 1440, 1.875}, ScaleCase{5120, 1440, 3840, 1080, 0.75}),
    [](const auto& info) {
        return std::to_string(info.param.physical_width) + "x" + std::to_string(info.param.physical_height);
    });

TEST(ScalingImageSourceRegionTest, CutsRegionsFromTheLogicalFrameAfterAWholeCapture) {
    auto fake = std::make_shared<FakeImageSource>(2560, 1440);
    ScalingImageSource source(fake);
    const cv::Mat full = source.screenshot();

    struct Case {
        core::Region region;
        cv::Rect expected;
    };
    const Case cases[] = {
        {{{1508, 358}, {1700, 390}}, cv::Rect(1508, 358, 192, 32)},
        {{{1900, 1070}, {1950, 1100}}, cv::Rect(1900, 1070, 20, 10)}, // clipped at right and bottom
        {{{10, 10}, {10, 10}}, cv::Rect(10, 10, 0, 0)},
    };
    for (const auto& c : cases) {
        const cv::Mat crop = source.screenshot(c.region);
        ASSERT_EQ(crop.size(), c.expected.size()) << c.region;
        if (!crop.empty()) {
            EXPECT_EQ(cv::norm(crop, full(c.expected), cv::NORM_INF), 0.0) << c.region;
        }
    }
    // Every call captured the whole client area once, whatever region was asked for.
    EXPECT_EQ(fake->captures, 4);
    for (const auto& asked : fake->regions_asked) {
        EXPECT_FALSE(asked.has_value());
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
