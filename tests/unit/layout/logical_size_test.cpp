#include "layout/logical_size.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace gemsight::layout {
namespace {

struct LogicalSizeCase {
    int physical_width;
    int physical_height;
    double scale;
    int logical_width;
    int logical_height;
};

class LogicalSizeTest : public testing::TestWithParam<LogicalSizeCase> {};

TEST_P(LogicalSizeTest, MatchesScalingTable) {
    const auto& c = GetParam();
    const LogicalSize result = compute_logical_size(c.physical_width, c.physical_height);
    EXPECT_DOUBLE_EQ(result.scale_factor, c.scale);
    EXPECT_EQ(result.width, c.logical_width);
    EXPECT_EQ(result.height, c.logical_height);
}

INSTANTIATE_TEST_SUITE_P(
    AllWindowSizes, LogicalSizeTest,
    testing::Values(
        // wide windows (16:9 included) are normalised by height
        LogicalSizeCase{1920, 1080, 1.0, 1920, 1080}, LogicalSizeCase{2560, 1440, 0.75, 1920, 1080},
        LogicalSizeCase{3840, 2160, 0.5, 1920, 1080}, LogicalSizeCase{1280, 720, 1.5, 1920, 1080},
        LogicalSizeCase{960, 540, 2.0, 1920, 1080}, LogicalSizeCase{1366, 768, 1.40625, 1921, 1080},
        LogicalSizeCase{2560, 1080, 1.0, 2560, 1080}, LogicalSizeCase{3440, 1440, 0.75, 2580, 1080},
        LogicalSizeCase{5120, 1440, 0.75, 3840, 1080},
        // narrow windows are normalised by width
        LogicalSizeCase{1360, 768, 1920.0 / 1360.0, 1920, 1084},
        LogicalSizeCase{1919, 1080, 1920.0 / 1919.0, 1920, 1081},
        LogicalSizeCase{1920, 1200, 1.0, 1920, 1200},
        LogicalSizeCase{1680, 1050, 1920.0 / 1680.0, 1920, 1200},
        LogicalSizeCase{1024, 768, 1.875, 1920, 1440},
        LogicalSizeCase{1921, 1081, 1920.0 / 1921.0, 1920, 1080}),
    [](const auto& info) {
        return std::to_string(info.param.physical_width) + "x" + std::to_string(info.param.physical_height);
    });

TEST(LogicalSizeErrorTest, RefusesNonPositiveSizes) {
    const std::pair<int, int> sizes[] = {{0, 1080}, {1920, -1}, {0, 0}, {-5, -5}};
    for (const auto& [width, height] : sizes) {
        try {
            (void)compute_logical_size(width, height);
            ADD_FAILURE() << width << "x" << height << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "physical_width and physical_height must be positive integers");
        }
    }
}

} // namespace
} // namespace gemsight::layout
