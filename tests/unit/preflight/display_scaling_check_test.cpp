#include "preflight/display_scaling_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gemsight::preflight {
namespace {

struct ScalingCase {
    std::string name;
    DisplayScalingFacts facts;
    CheckStatus status;
    std::string reason;
    std::string en_contains; // a fact the message must name
};

class DisplayScalingCheck : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(DisplayScalingCheck, JudgesDpiAndCaptureSize) {
    const ScalingCase& c = GetParam();
    const CheckResult result = check_display_scaling(c.facts);
    EXPECT_EQ(result.id, "display_scaling");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_NE(result.message.en.find(c.en_contains), std::string::npos) << result.message.en;
    EXPECT_FALSE(result.message.zh_cn.empty());
    EXPECT_EQ(result.fix.has_value(), c.status != CheckStatus::ok);
    if (c.facts.dpi) {
        EXPECT_EQ(result.details["window_dpi"], c.facts.dpi->window_dpi);
        EXPECT_EQ(result.details["monitor_dpi"], c.facts.dpi->monitor_dpi);
    } else {
        EXPECT_TRUE(result.details["window_dpi"].is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayScalingCheck,
    ::testing::Values(
        // No per-window DPI (X11, or a system that will not say): only the sizes count.
        ScalingCase{
            "NoDpiSameSize", {std::nullopt, {1920, 1080}, {1920, 1080}}, CheckStatus::ok, "ok", "matches"},
        ScalingCase{
            "SameDpi100", {WindowDpi{96, 96}, {2560, 1440}, {2560, 1440}}, CheckStatus::ok, "ok", "matches"},
        ScalingCase{"SameDpi150",
                    {WindowDpi{144, 144}, {2560, 1440}, {2560, 1440}},
                    CheckStatus::ok,
                    "ok",
                    "matches"},
        // A DPI-unaware game on a 150 % monitor: the system stretches it.
        ScalingCase{"UnawareGameOn150",
                    {WindowDpi{96, 144}, {2880, 1620}, {2880, 1620}},
                    CheckStatus::warn,
                    "dpi_mismatch",
                    "100 % while its monitor is at 150 %"},
        ScalingCase{"UnawareGameOn125",
                    {WindowDpi{96, 120}, {2400, 1350}, {2400, 1350}},
                    CheckStatus::warn,
                    "dpi_mismatch",
                    "at 125 %"},
        ScalingCase{"GameAt175OnMonitorAt100",
                    {WindowDpi{168, 96}, {1920, 1080}, {1920, 1080}},
                    CheckStatus::warn,
                    "dpi_mismatch",
                    "175 %"},
        // The client rectangle in logical pixels while the capture is physical: regions would shift.
        ScalingCase{"CaptureLargerThanClient",
                    {WindowDpi{96, 144}, {1280, 720}, {1920, 1080}},
                    CheckStatus::fail,
                    "capture_size_mismatch",
                    "capture is 1920x1080 but the game's client area is 1280x720"},
        ScalingCase{"CaptureSmallerNoDpi",
                    {std::nullopt, {1920, 1080}, {1919, 1080}},
                    CheckStatus::fail,
                    "capture_size_mismatch",
                    "1919x1080"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace gemsight::preflight
