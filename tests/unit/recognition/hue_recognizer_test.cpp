// Hue recognition: conversion with truncation, circular distance, thresholds and profile warnings.
#include "recognition/hue_recognizer.hpp"

#include "core/labels.hpp"
#include "unit/recognition/log_capture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace gemsight::recognition {
namespace {

using core::RarityLabel;
using logging::LogLevel;

// A fully saturated BGR colour whose OpenCV hue is exactly h (0..179).
cv::Vec3b colour_of_hue(int h) {
    cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(h, 255, 255));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    const auto colour = bgr.at<cv::Vec3b>(0, 0);
    EXPECT_EQ(bgr_to_hsv(Bgr{colour[0], colour[1], colour[2]})[0], h);
    return colour;
}

cv::Mat filled(const cv::Vec3b& colour, int size = 4) {
    return cv::Mat(size, size, CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
}

HueRecognitionProfile<std::string> profile_of(std::vector<std::pair<std::string, int>> targets) {
    HueRecognitionProfile<std::string> profile;
    for (const auto& [label, h] : targets) {
        const auto c = colour_of_hue(h);
        profile.descriptors.push_back({label, Bgr{c[0], c[1], c[2]}});
    }
    return profile;
}

TEST(BgrToHsv, MatchesOpenCvAndTruncatesFractions) {
    EXPECT_EQ(bgr_to_hsv(Bgr{3, 186, 255}), (Hsv{22, 252, 255}));
    EXPECT_EQ(bgr_to_hsv(Bgr{250, 82, 148}), (Hsv{132, 171, 250}));
    EXPECT_EQ(bgr_to_hsv(std::array{127.9, 127.9, 127.9}), bgr_to_hsv(Bgr{127, 127, 127}));
    EXPECT_EQ(bgr_to_hsv(std::array{3.99, 186.5, 255.0}), (Hsv{22, 252, 255}));
    EXPECT_EQ(hsv_to_hue_deg(22), 44.0);
}

TEST(HueRecognizer, DistanceToTargetsAroundTheCircle) {
    struct Case {
        std::vector<std::pair<std::string, int>> targets; // OpenCV hues (degrees / 2)
        int region_h;
        std::optional<std::string> label;
        double score;
    };
    const Case cases[] = {
        {{{"five", 22}, {"four", 132}}, 29, "five", 1.0 - 14.0 / 180.0},       // 58°
        {{{"five", 22}, {"four", 132}}, 30, std::nullopt, 1.0 - 16.0 / 180.0}, // 60°
        {{{"five", 22}, {"four", 132}}, 22, "five", 1.0},
        {{{"five", 22}, {"four", 132}}, 125, "four", 1.0 - 14.0 / 180.0},
        {{{"wrap", 179}}, 1, "wrap", 1.0 - 4.0 / 180.0}, // 2° against 358°
        {{{"edge", 30}}, 37, "edge", 1.0 - 14.0 / 180.0},
        {{{"edge", 30}}, 23, "edge", 1.0 - 14.0 / 180.0},
        {{{"opposite", 0}}, 90, std::nullopt, 0.0},
        {{{"a", 10}, {"b", 20}}, 15, "a", 1.0 - 10.0 / 180.0}, // equally far: the earlier target
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "region h=" << c.region_h);
        const HueRecognizer<std::string> recognizer("Hue", profile_of(c.targets));
        const auto [label, score] = recognizer.recognize_roi(filled(colour_of_hue(c.region_h)));
        EXPECT_EQ(label, c.label);
        EXPECT_DOUBLE_EQ(score, c.score);
    }
}

TEST(HueRecognizer, ExactlyTheThresholdAwayIsAccepted) {
    HueRecognitionProfile<std::string> profile = profile_of({{"t", 40}});
    profile.hue_threshold_deg = 14.0; // region at 94°, target at 80°
    const HueRecognizer<std::string> recognizer("Hue", profile);
    EXPECT_EQ(recognizer.recognize_roi(filled(colour_of_hue(47))).first, "t");
}

TEST(HueRecognizer, UnusableRegionsAnswerAbsentWithZero) {
    const HueRecognizer<RarityLabel> recognizer(
        "RarityRecognizer", {{{RarityLabel::FIVE, {3, 186, 255}}, {RarityLabel::FOUR, {250, 82, 148}}}});
    testing::LogCapture logs;
    for (const cv::Mat& region :
         {cv::Mat(4, 4, CV_8UC3, cv::Scalar(90, 90, 90)), cv::Mat(4, 4, CV_8UC3, cv::Scalar(0)),
          cv::Mat(0, 0, CV_8UC3), cv::Mat(4, 4, CV_8UC1, cv::Scalar(200))}) {
        const auto [label, score] = recognizer.recognize_roi(region);
        EXPECT_FALSE(label.has_value());
        EXPECT_EQ(score, 0.0);
    }
    EXPECT_TRUE(logs.contains(LogLevel::TRACE, "[RarityRecognizer] ROI saturation too low (0 < 50)"));
    EXPECT_EQ(
        recognizer.recognize_roi_fallback(cv::Mat(4, 4, CV_8UC3, cv::Scalar(90, 90, 90)), RarityLabel::OTHER),
        (std::pair{RarityLabel::OTHER, 0.0}));
}

TEST(HueRecognizer, MeanColourDecidesEvenWhenNoPixelHasIt) {
    // Half yellow, half black: the mean is a darker yellow of the same hue.
    cv::Mat region(4, 4, CV_8UC3, cv::Scalar(0, 0, 0));
    region(cv::Rect(0, 0, 4, 2)).setTo(cv::Scalar(3, 186, 255));
    const HueRecognizer<RarityLabel> recognizer("RarityRecognizer", {{{RarityLabel::FIVE, {3, 186, 255}}}});
    EXPECT_EQ(recognizer.recognize_roi(region).first, RarityLabel::FIVE);
}

TEST(HueRecognizer, ProfileValidationWarnsButKeepsEveryTarget) {
    struct Case {
        HueRecognitionProfile<std::string> profile;
        std::vector<std::string> warnings;
    };
    auto close = profile_of({{"a", 10}, {"b", 20}}); // 20° and 40°
    auto apart = profile_of({{"a", 10}, {"b", 25}}); // 30° apart: exactly the minimum
    HueRecognitionProfile<std::string> pale{{{"pale", {120, 128, 130}}, {"blue", {255, 0, 0}}}};
    const Case cases[] = {
        {close,
         {"[Hue] Target colors for 'a' (20.0°) and 'b' (40.0°) are too close (dist=20.0° < min=30.0°)"}},
        {apart, {}},
        {pale,
         {fmt::format("[Hue] Descriptor 'pale' color (120, 128, 130) has low saturation ({} < 50)",
                      bgr_to_hsv(Bgr{120, 128, 130})[1])}},
    };
    for (const auto& c : cases) {
        testing::LogCapture logs;
        const HueRecognizer<std::string> recognizer("Hue", c.profile);
        EXPECT_EQ(logs.messages(LogLevel::WARNING), c.warnings);
        EXPECT_EQ(recognizer.target_hues().size(), c.profile.descriptors.size());
    }
}

TEST(HueRecognizer, NoTargetsAnswerAbsent) {
    const HueRecognizer<std::string> recognizer("Hue", {});
    EXPECT_EQ(recognizer.recognize_roi(filled(colour_of_hue(20))),
              (std::pair<std::optional<std::string>, double>{}));
}

} // namespace
} // namespace gemsight::recognition
