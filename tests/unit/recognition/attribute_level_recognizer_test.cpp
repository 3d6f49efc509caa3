// Brightness sampling at points and level counting over the profile's icon points.
#include "recognition/attribute_level_recognizer.hpp"

#include "layout/resolution_1080p.hpp"
#include "unit/recognition/log_capture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace gemsight::recognition {
namespace {

using logging::LogLevel;

TEST(BrightnessDetector, StrictlyAboveTheThresholdIsLit) {
    const BrightnessDetector detector("Bright", {.threshold = 200, .sample_radius = 2});
    struct Case {
        int value;
        bool lit;
    };
    for (const auto& c : {Case{199, false}, Case{200, false}, Case{201, true}, Case{255, true}}) {
        const cv::Mat image(20, 20, CV_8UC1, cv::Scalar(c.value));
        EXPECT_EQ(detector.is_bright(image, {10, 10}), c.lit) << c.value;
    }
    // Mean of 24 samples at 210 and one at 0 is 201.6: lit; the mean, not the centre, decides.
    cv::Mat image(20, 20, CV_8UC1, cv::Scalar(210));
    image.at<uchar>(10, 10) = 0;
    testing::LogCapture logs;
    EXPECT_TRUE(detector.is_bright(image, {10, 10}));
    EXPECT_EQ(logs.messages(LogLevel::TRACE),
              std::vector<std::string>{"[Bright]坐标点 Point(x=10, y=10) 亮度=201.6, 状态=亮色"});
}

TEST(BrightnessDetector, SquareMustLieWhollyInsideTheImage) {
    const BrightnessDetector detector("Bright", {.threshold = 100, .sample_radius = 2});
    const cv::Mat image(30, 40, CV_8UC1, cv::Scalar(255));
    struct Case {
        core::Point point;
        bool measurable;
    };
    const Case cases[] = {{{2, 15}, true},   {{1, 15}, false},  {{37, 15}, true},
                          {{38, 15}, false}, {{20, 2}, true},   {{20, 1}, false},
                          {{20, 27}, true},  {{20, 28}, false}, {{-5, -5}, false}};
    for (const auto& c : cases) {
        testing::LogCapture logs;
        EXPECT_EQ(detector.is_bright(image, c.point), c.measurable) << c.point;
        const auto warnings = logs.messages(LogLevel::WARNING);
        if (c.measurable) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1U);
            EXPECT_EQ(warnings[0],
                      fmt::format("[Bright]坐标点 Point(x={}, y={}) 超出图像范围", c.point.x, c.point.y));
        }
    }
}

TEST(BrightnessDetector, ColourImagesAreJudgedByTheirGreyLevel) {
    const BrightnessDetector detector("Bright", {.threshold = 200, .sample_radius = 2});
    // Pure white is lit; saturated yellow (grey ~ 172) is not.
    EXPECT_TRUE(detector.is_bright(cv::Mat(10, 10, CV_8UC3, cv::Scalar(255, 255, 255)), {5, 5}));
    EXPECT_FALSE(detector.is_bright(cv::Mat(10, 10, CV_8UC3, cv::Scalar(3, 186, 255)), {5, 5}));
}

class AttributeLevelRecognizerTest : public ::testing::Test {
protected:
    // A 1080p frame with the chosen icons of one stat row lit.
    cv::Mat frame_with(int stat_index, const std::vector<bool>& lit) const {
        cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(40, 40, 40));
        const auto points = profile_.STATS_LEVEL_ICON_POINTS()[static_cast<std::size_t>(stat_index)];
        for (std::size_t k = 0; k < lit.size(); ++k) {
            if (lit[k]) {
                cv::circle(frame, {points[k].x, points[k].y}, 4, cv::Scalar(250, 250, 250), cv::FILLED);
            }
        }
        return frame;
    }

    layout::Resolution1080p profile_;
    AttributeLevelRecognizer recognizer_{"AttributeLevelRecognizer",
                                         {{.threshold = 200, .sample_radius = 2}}};
};

TEST_F(AttributeLevelRecognizerTest, CountsLitIconsFromTheLeftUntilTheFirstDarkOne) {
    struct Case {
        std::vector<bool> lit;
        std::optional<int> level;
    };
    const Case cases[] = {
        {{true, true, false, true}, 2},
        {{true, true, true, true, true, true}, 6},
        {{true}, 1},
        {{false, true, true}, std::nullopt},
        {{}, std::nullopt},
    };
    for (int stat = 0; stat < 3; ++stat) {
        for (const auto& c : cases) {
            const cv::Mat frame = frame_with(stat, c.lit);
            EXPECT_EQ(recognizer_.recognize_level(frame, stat, profile_), c.level) << "stat " << stat;
            cv::Mat grey;
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            EXPECT_EQ(recognizer_.recognize_level(grey, stat, profile_), c.level) << "grey, stat " << stat;
        }
    }
    // Other rows do not leak into a row's count.
    EXPECT_EQ(recognizer_.recognize_level(frame_with(1, {true, true, true}), 0, profile_), std::nullopt);
}

TEST_F(AttributeLevelRecognizerTest, SmallFrameAndBadArgumentsFail) {
    EXPECT_EQ(recognizer_.recognize_level(cv::Mat(100, 100, CV_8UC3, cv::Scalar(255)), 0, profile_),
              std::nullopt);
    EXPECT_THROW((void)recognizer_.recognize_level(frame_with(0, {true}), 3, profile_), std::out_of_range);
    EXPECT_THROW((void)recognizer_.recognize_level(frame_with(0, {true}), -1, profile_), std::out_of_range);
    EXPECT_THROW((void)recognizer_.recognize_level(cv::Mat(1080, 1920, CV_8UC2), 0, profile_),
                 std::invalid_argument);
}

TEST(AttributeLevelRecognizer, NamesItsDetectorAndLogsItsProfile) {
    testing::LogCapture logs;
    const AttributeLevelRecognizer recognizer("AttributeLevelRecognizer",
                                              {{.threshold = 200, .sample_radius = 2}});
    EXPECT_EQ(recognizer.brightness_detector().name(), "AttributeLevelRecognizer.BrightnessDetector");
    EXPECT_EQ(logs.messages(LogLevel::DEBUG),
              std::vector<std::string>{"Created [AttributeLevelRecognizer] with profile: "
                                       "AttributeLevelRecognizerProfile(brightness_profile="
                                       "BrightnessDetectorProfile(threshold=200, sample_radius=2))"});
}

} // namespace
} // namespace gemsight::recognition
