#include "services/screenshot_service.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace gemsight::services {
namespace {

TEST(ScreenshotFileName, TitleSizeLocalTimestampAndFormat) {
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    EXPECT_EQ(screenshot_file_name("Norvane", 2560, 1440, ScreenshotSaveFormat::PNG, when),
              "Norvane_2560x1440_20250131-235959.png");
    EXPECT_EQ(screenshot_file_name("Debug", 1920, 1080, ScreenshotSaveFormat::JPG, when),
              "Debug_1920x1080_20250131-235959.jpg");
}

TEST(ScreenshotTitle, OnlyAsciiLettersDigitsAndHyphens) {
    for (const char* title : {"Norvane", "Debug", "a-1", "-", "ABCxyz019"}) {
        EXPECT_TRUE(is_valid_screenshot_title(title)) << title;
    }
    for (const char* title : {"", "with space", "under_score", "../x", "a/b", "a.b", "Ü", "a\nb"}) {
        EXPECT_FALSE(is_valid_screenshot_title(title)) << title;
    }
}

TEST(ScreenshotFormats, TextsRoundTrip) {
    for (const auto& [format, text] : IMAGE_FORMATS) {
        EXPECT_EQ(parse_image_format(text), format);
        EXPECT_EQ(to_string(format), text);
    }
    for (const auto& [format, text] : SCREENSHOT_SAVE_FORMATS) {
        EXPECT_EQ(parse_screenshot_save_format(text), format);
    }
    EXPECT_FALSE(parse_screenshot_save_format("jpeg"));
    EXPECT_FALSE(parse_image_format("PNG"));
}

TEST(LogicalRegionOnCapture, ScalesByTheLogicalFactorAndRounds) {
    struct Case {
        core::Size capture;
        core::Region logical;
        core::Region physical;
    };
    const Case cases[] = {
        {{1920, 1080}, {{0, 1040}, {270, 1080}}, {{0, 1040}, {270, 1080}}},
        {{2560, 1440}, {{0, 1040}, {270, 1080}}, {{0, 1387}, {360, 1440}}},
        // 1280 x 720: s = 1.5, so 1041 -> 694, 3 -> 2 and 1 -> 0.67 -> 1.
        {{1280, 720}, {{3, 1041}, {1, 1080}}, {{2, 694}, {1, 720}}},
        // 3840 x 2160: s = 0.5, every coordinate doubles.
        {{3840, 2160}, {{10, 20}, {30, 40}}, {{20, 40}, {60, 80}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logical_region_on_capture(c.logical, c.capture.width, c.capture.height), c.physical)
            << c.capture.width << "x" << c.capture.height;
    }
}

} // namespace
} // namespace gemsight::services
