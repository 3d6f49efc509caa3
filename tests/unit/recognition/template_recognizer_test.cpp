// Template matching: loading, the two-threshold rule, ties, size checks and the fallback.
#include "recognition/template_recognizer.hpp"

#include "core/labels.hpp"
#include "support/utf8_test_files.hpp"
#include "unit/recognition/log_capture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

namespace gemsight::recognition {
namespace {

namespace fs = std::filesystem;
using core::LockStatusLabel;
using logging::LogLevel;

cv::Mat noise(int rows, int cols, int seed) {
    cv::Mat image(rows, cols, CV_8UC1);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

class TemplateRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gemsight_tpl_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const cv::Mat& image) {
        const fs::path path = dir_ / test_support::utf8_path(name);
        test_support::write_png(path, image);
        return path;
    }

    template <typename L>
    TemplateRecognizer<L> make(std::vector<TemplateDescriptor<L>> templates, double high = 0.75,
                               double low = 0.5) {
        RecognitionProfile<L> profile;
        profile.templates = std::move(templates);
        profile.high_threshold = high;
        profile.low_threshold = low;
        TemplateRecognizer<L> recognizer("TestRecognizer", std::move(profile));
        recognizer.load_templates();
        return recognizer;
    }

    fs::path dir_;
};

TEST_F(TemplateRecognizerTest, LoadsTemplatesPerLabelInOrderAndSkipsBrokenFiles) {
    const auto a1 = write("已锁定.png", noise(10, 20, 1));
    const auto b = write("未锁定.png", noise(10, 20, 2));
    const auto a2 = write("已锁定2.png", noise(10, 20, 3));
    const fs::path missing = dir_ / test_support::utf8_path("缺失.png");
    const fs::path not_image = dir_ / "garbage.png";
    std::ofstream(not_image) << "not a png";

    testing::LogCapture logs;
    const auto recognizer = make<LockStatusLabel>({{a1, LockStatusLabel::LOCKED},
                                                   {missing, LockStatusLabel::NOT_LOCKED},
                                                   {b, LockStatusLabel::NOT_LOCKED},
                                                   {not_image, LockStatusLabel::LOCKED},
                                                   {a2, LockStatusLabel::LOCKED}});

    ASSERT_EQ(recognizer.templates().size(), 2U);
    EXPECT_EQ(recognizer.templates()[0].first, LockStatusLabel::LOCKED);
    EXPECT_EQ(recognizer.templates()[0].second.size(), 2U);
    EXPECT_EQ(recognizer.templates()[1].first, LockStatusLabel::NOT_LOCKED);
    EXPECT_EQ(recognizer.templates()[1].second.size(), 1U);
    EXPECT_EQ(recognizer.templates()[0].second[0].channels(), 1);

    EXPECT_TRUE(logs.contains(LogLevel::DEBUG, "[TestRecognizer] 正在加载 5 个模板..."));
    const auto errors = logs.messages(LogLevel::ERROR);
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_EQ(errors[0].rfind("[TestRecognizer] 加载模板图像失败 " + core::utf8_text(missing) + ": ", 0), 0U)
        << errors[0];
    EXPECT_EQ(errors[1], "[TestRecognizer] 加载模板图像失败 " + core::utf8_text(not_image) +
                             ": Failed to load image from the provided input.");
}

TEST_F(TemplateRecognizerTest, NoLoadedTemplatesAnswersAbsentWithZeroSilently) {
    const auto recognizer = make<std::string>({{dir_ / "a.png", "a"}, {dir_ / "b.png", "b"}});
    testing::LogCapture logs;
    const auto [label, score] = recognizer.recognize_roi(noise(32, 32, 4));
    EXPECT_FALSE(label.has_value());
    EXPECT_EQ(score, 0.0);
    EXPECT_TRUE(logs.records().empty());
    EXPECT_EQ(recognizer.recognize_roi_fallback(noise(32, 32, 4), "fallback"),
              (std::pair<std::string, double>{"fallback", 0.0}));
}

// The real score of a noisy copy decides where the thresholds go, so each boundary is hit exactly.
TEST_F(TemplateRecognizerTest, TwoThresholdRuleAtTheBoundaries) {
    const cv::Mat templ = noise(12, 24, 5);
    const auto path = write("t.png", templ);
    cv::Mat roi(20, 40, CV_8UC1, cv::Scalar(128));
    cv::Mat noisy;
    cv::addWeighted(templ, 0.8, noise(12, 24, 6), 0.2, 0.0, noisy);
    noisy.copyTo(roi(cv::Rect(7, 3, 24, 12)));
    const double s = make<std::string>({{path, "stat"}}, 2.0, 2.0).recognize_roi(roi).second;
    ASSERT_GT(s, 0.5);
    ASSERT_LT(s, 0.99);
    const double above = std::nextafter(s, 2.0);

    struct Case {
        double high;
        double low;
        bool accepted;
        const char* warning; // empty: no warning
    };
    const Case cases[] = {
        {s, s - 0.1, true, ""},
        {above, s, true, "匹配分数较低"},
        {above, above, false, "匹配分数很低"},
        {s, s, true, ""}, // equal thresholds: no middle band
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "high=" << c.high << " low=" << c.low);
        const auto recognizer = make<std::string>({{path, "stat"}}, c.high, c.low);
        testing::LogCapture logs;
        const auto [label, score] = recognizer.recognize_roi(roi);
        EXPECT_EQ(label.has_value(), c.accepted);
        EXPECT_DOUBLE_EQ(score, s);
        const auto warnings = logs.messages(LogLevel::WARNING);
        if (std::string(c.warning).empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1U);
            EXPECT_EQ(warnings[0],
                      fmt::format("[TestRecognizer] {}: 最佳匹配=stat 分数={:.3f}", c.warning, s));
        }
    }
}

TEST_F(TemplateRecognizerTest, EqualScoresKeepTheEarlierLabel) {
    const cv::Mat templ = noise(8, 16, 7);
    const auto first = write("first.png", templ);
    const auto second = write("second.png", templ);
    cv::Mat roi(16, 30, CV_8UC1, cv::Scalar(40));
    templ.copyTo(roi(cv::Rect(5, 4, 16, 8)));

    for (const auto& [order, expected] :
         {std::pair{0, LockStatusLabel::NOT_LOCKED}, {1, LockStatusLabel::LOCKED}}) {
        std::vector<TemplateDescriptor<LockStatusLabel>> descriptors{{first, LockStatusLabel::NOT_LOCKED},
                                                                     {second, LockStatusLabel::LOCKED}};
        if (order == 1) {
            std::swap(descriptors[0].label, descriptors[1].label);
        }
        const auto [label, score] = make(descriptors).recognize_roi(roi);
        EXPECT_EQ(label, expected);
        EXPECT_NEAR(score, 1.0, 1e-6);
    }
}

TEST_F(TemplateRecognizerTest, BestOfSeveralLabelsWinsAndColourRegionsAreMatchedAsGrey) {
    const cv::Mat locked = noise(10, 10, 8);
    const cv::Mat unlocked = noise(10, 10, 9);
    const auto recognizer = make<LockStatusLabel>({{write("l.png", locked), LockStatusLabel::LOCKED},
                                                   {write("u.png", unlocked), LockStatusLabel::NOT_LOCKED}});
    cv::Mat colour;
    cv::cvtColor(unlocked, colour, cv::COLOR_GRAY2BGR);
    const auto [label, score] = recognizer.recognize_roi(colour);
    EXPECT_EQ(label, LockStatusLabel::NOT_LOCKED);
    EXPECT_NEAR(score, 1.0, 1e-6);
}

TEST_F(TemplateRecognizerTest, RegionSizeAgainstTemplateSize) {
    const cv::Mat templ = noise(10, 20, 10);
    const auto path = write("t.png", templ);
    const auto recognizer = make<std::string>({{path, "stat"}});

    {
        testing::LogCapture logs;
        const auto [label, score] = recognizer.recognize_roi(templ.clone());
        EXPECT_EQ(label, "stat");
        EXPECT_NEAR(score, 1.0, 1e-6);
        EXPECT_TRUE(logs.messages(LogLevel::WARNING).empty());
    }
    for (const cv::Size roi_size : {cv::Size(19, 10), cv::Size(20, 9)}) {
        testing::LogCapture logs;
        const auto [label, score] = recognizer.recognize_roi(templ(cv::Rect({0, 0}, roi_size)).clone());
        EXPECT_FALSE(label.has_value());
        EXPECT_EQ(score, -1.0);
        const auto warnings = logs.messages(LogLevel::WARNING);
        ASSERT_EQ(warnings.size(), 2U);
        EXPECT_EQ(warnings[0],
                  fmt::format("[TestRecognizer] 标签 'stat' 的 ROI 图像小于模板: ROI 尺寸=({}, {}), "
                              "模板尺寸=(20, 10)",
                              roi_size.width, roi_size.height));
        EXPECT_EQ(warnings[1], "[TestRecognizer] 匹配分数很低: 最佳匹配=无 分数=-1.000");
    }
}

TEST_F(TemplateRecognizerTest, FallbackKeepsTheRealScore) {
    const auto path = write("t.png", noise(10, 10, 11));
    const auto recognizer = make<LockStatusLabel>({{path, LockStatusLabel::LOCKED}}, 0.8, 0.8);
    const cv::Mat unrelated = noise(10, 10, 12);
    const auto [label, score] = recognizer.recognize_roi(unrelated);
    ASSERT_FALSE(label.has_value());
    EXPECT_NE(score, 0.0);
    const auto [fallback, fallback_score] =
        recognizer.recognize_roi_fallback(unrelated, LockStatusLabel::MAYBE_LOCKED);
    EXPECT_EQ(fallback, LockStatusLabel::MAYBE_LOCKED);
    EXPECT_DOUBLE_EQ(fallback_score, score);
}

// A name that begins with another name's whole text: the shorter template matches the start of the
// longer text exactly, and only the ink past its edge tells them apart. Two near-identical templates
// are no reading under a margin.
TEST_F(TemplateRecognizerTest, WholeTextAndMarginRules) {
    // Text drawn as noise on a flat background: the long name is the short one and more letters.
    const cv::Mat long_text = noise(12, 50, 14);
    const cv::Mat short_text = long_text(cv::Rect(0, 0, 30, 12)).clone();
    cv::Mat near_copy;
    cv::addWeighted(long_text, 0.97, noise(12, 50, 15), 0.03, 0.0, near_copy);
    const auto short_path = write("short.png", short_text);
    const auto long_path = write("long.png", long_text);
    const auto near_path = write("near.png", near_copy);
    cv::Mat roi(20, 80, CV_8UC1, cv::Scalar(40));
    long_text.copyTo(roi(cv::Rect(5, 4, 50, 12)));
    cv::Mat short_roi(20, 80, CV_8UC1, cv::Scalar(40));
    short_text.copyTo(short_roi(cv::Rect(5, 4, 30, 12)));

    struct Case {
        const char* name;
        std::vector<TemplateDescriptor<std::string>> templates;
        bool whole_text;
        double margin;
        const cv::Mat* region;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"the longer name wins", {{short_path, "short"}, {long_path, "long"}}, true, 0.0, &roi, "long"},
        {"a prefix alone is no reading", {{short_path, "short"}}, true, 0.0, &roi, std::nullopt},
        {"without the rule the prefix reads", {{short_path, "short"}}, false, 0.0, &roi, "short"},
        {"the short text reads as the short name",
         {{short_path, "short"}, {long_path, "long"}},
         true,
         0.05,
         &short_roi,
         "short"},
        {"two names too close", {{long_path, "long"}, {near_path, "near"}}, true, 0.1, &roi, std::nullopt},
        {"no margin: the closer name", {{long_path, "long"}, {near_path, "near"}}, true, 0.0, &roi, "long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecognitionProfile<std::string> profile;
        profile.templates = c.templates;
        profile.min_label_margin = c.margin;
        if (c.whole_text) {
            profile.whole_text = InkExtentRule{};
        }
        TemplateRecognizer<std::string> recognizer("Whole", profile);
        recognizer.load_templates();
        const auto [label, score] = recognizer.recognize_roi(*c.region);
        EXPECT_EQ(label, c.expected);
        EXPECT_GT(score, 0.75);
    }
}

TEST_F(TemplateRecognizerTest, PreprocessingRunsOnTemplatesAtLoadAndOnEachRegion) {
    const cv::Mat templ = noise(10, 10, 13);
    RecognitionProfile<std::string> profile;
    profile.templates = {{write("t.png", templ), "inverted"}};
    int template_calls = 0;
    profile.preprocess_template = [&](const cv::Mat& image) {
        ++template_calls;
        return cv::Mat(255 - image);
    };
    profile.preprocess_roi = [](const cv::Mat& image) { return cv::Mat(255 - image); };
    TemplateRecognizer<std::string> recognizer("Pre", profile);
    recognizer.load_templates();
    EXPECT_EQ(template_calls, 1);
    const auto [label, score] = recognizer.recognize_roi(templ);
    EXPECT_EQ(label, "inverted");
    EXPECT_NEAR(score, 1.0, 1e-6);
    EXPECT_EQ(template_calls, 1);
}

} // namespace
} // namespace gemsight::recognition
