// The concrete recognizer profiles: template files and labels, thresholds, rarity colours, level icons.
#include "recognition/tasks/profiles.hpp"

#include "unit/recognition/log_capture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace gemsight::recognition::tasks {
namespace {

namespace fs = std::filesystem;
using core::RarityLabel;
using logging::LogLevel;

// A template profile reduced to what the recognizer is built from, with paths relative to the resources.
struct ProfileView {
    std::vector<std::string> files;
    std::vector<std::string> labels;
    double high_threshold;
    double low_threshold;
    double min_label_margin;
    bool whole_text;
    bool preprocessing;
};

template <typename LabelT> ProfileView view(const RecognitionProfile<LabelT>& profile, const fs::path& root) {
    ProfileView out{{},
                    {},
                    profile.high_threshold,
                    profile.low_threshold,
                    profile.min_label_margin,
                    profile.whole_text.has_value(),
                    bool(profile.preprocess_roi) || bool(profile.preprocess_template)};
    for (const auto& descriptor : profile.templates) {
        const auto relative = descriptor.path.lexically_relative(root).generic_u8string();
        out.files.emplace_back(relative.begin(), relative.end());
        out.labels.emplace_back(label_text(descriptor.label));
    }
    return out;
}

TEST(TaskProfiles, TemplateFilesLabelsAndThresholds) {
    const fs::path root = "/res";
    struct Case {
        const char* name;
        ProfileView actual;
        std::vector<std::string> files;
        std::vector<std::string> labels;
        double high_threshold;
        double low_threshold;
        double min_label_margin = 0.0;
    };
    const Case cases[] = {
        {"abandon",
         view(build_abandon_status_profile(root), root),
         {"templates/screenshot/已弃用.png", "templates/screenshot/未弃用.png"},
         {"已弃用", "未弃用"},
         0.75,
         0.75,
         0.1},
        {"lock",
         view(build_lock_status_profile(root), root),
         {"templates/screenshot/已锁定.png", "templates/screenshot/未锁定.png"},
         {"已锁定", "未锁定"},
         0.75,
         0.75,
         0.1},
        {"ui scene",
         view(build_ui_scene_profile(root), root),
         {"templates/screenshot/武器基质.png"},
         {"Essence UI"},
         0.8,
         0.8},
        {"delivery scene",
         view(build_delivery_scene_profile(root), root),
         {"templates/screenshot/运送委托列表_已激活.png"},
         {"List of Delivery Jobs"},
         0.8,
         0.8},
        {"delivery reward",
         view(build_delivery_job_reward_profile(root), root),
         {"templates/screenshot/抢单报酬_武陵调度券.png"},
         {"Wuling Dispatch Ticket"},
         0.8,
         0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.files, c.files);
        EXPECT_EQ(c.actual.labels, c.labels);
        EXPECT_DOUBLE_EQ(c.actual.high_threshold, c.high_threshold);
        EXPECT_DOUBLE_EQ(c.actual.low_threshold, c.low_threshold);
        EXPECT_DOUBLE_EQ(c.actual.min_label_margin, c.min_label_margin);
        EXPECT_FALSE(c.actual.whole_text);
        EXPECT_FALSE(c.actual.preprocessing);
    }
}

// A fully saturated region whose OpenCV hue is h (half the angle in degrees).
cv::Mat region_of_hue(int h) {
    cv::Mat hsv(6, 6, CV_8UC3, cv::Scalar(h, 255, 255));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    return bgr;
}

TEST(TaskProfiles, RarityColoursAcceptWithinFifteenDegreesOfTheirTargets) {
    testing::LogCapture logs;
    const RarityRecognizer recognizer("RarityRecognizer", build_rarity_profile());
    EXPECT_TRUE(logs.messages(LogLevel::WARNING).empty());
    ASSERT_EQ(recognizer.target_hues().size(), 2U);
    EXPECT_EQ(recognizer.target_hues()[0], (std::pair{RarityLabel::FIVE, 44.0}));
    EXPECT_EQ(recognizer.target_hues()[1], (std::pair{RarityLabel::FOUR, 264.0}));

    const struct {
        int hue_deg;
        RarityLabel expected;
    } cases[] = {{44, RarityLabel::FIVE},  {30, RarityLabel::FIVE},   {28, RarityLabel::OTHER},
                 {58, RarityLabel::FIVE},  {60, RarityLabel::OTHER},  {264, RarityLabel::FOUR},
                 {250, RarityLabel::FOUR}, {248, RarityLabel::OTHER}, {0, RarityLabel::OTHER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue_deg);
        EXPECT_EQ(recognizer.recognize_roi_fallback(region_of_hue(c.hue_deg / 2), RarityLabel::OTHER).first,
                  c.expected);
    }
}

TEST(TaskProfiles, LevelIconsAreFiveByFiveSquaresLitAbove200) {
    EXPECT_EQ(describe(build_attribute_level_recognizer_profile()),
              "AttributeLevelRecognizerProfile(brightness_profile=BrightnessDetectorProfile(threshold=200, "
              "sample_radius=2))");
}

} // namespace
} // namespace gemsight::recognition::tasks
