// The shared-spectrum matcher must score exactly as cv::matchTemplate + cv::minMaxLoc would.
#include "recognition/correlation_matcher.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "logging/log_core.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "window/scaling_image_source.hpp"
#include "wiring/recognition_providers.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::recognition {
namespace {

constexpr double TOLERANCE = 1e-4;

cv::Mat noise(int rows, int cols, int seed) {
    cv::Mat image(rows, cols, CV_8UC1);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

cv::Mat filled(int rows, int cols, int value) {
    return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(value));
}

// Regions and templates where the normalisation's special cases (flat windows, flat templates,
// a single valid position, an odd transform size) decide the score.
struct SyntheticCase {
    std::string name;
    cv::Mat region;
    cv::Mat templ;
};

std::vector<SyntheticCase> synthetic_cases() {
    std::vector<SyntheticCase> cases;
    const cv::Mat templ = noise(28, 82, 1);
    cv::Mat embedded = noise(32, 192, 2);
    templ.copyTo(embedded(cv::Rect(40, 3, templ.cols, templ.rows)));
    cases.push_back({"template embedded in noise", embedded, templ});
    cases.push_back({"unrelated noise", noise(32, 192, 3), noise(28, 130, 4)});
    cases.push_back({"region of exactly the template's size", noise(26, 92, 5), noise(26, 92, 6)});
    cases.push_back({"template equal to the region", templ.clone(), templ});
    cases.push_back({"flat region", filled(32, 192, 37), templ});
    cases.push_back({"flat template", noise(32, 192, 7), filled(28, 80, 200)});
    cv::Mat half_flat = noise(32, 192, 8);
    half_flat(cv::Rect(0, 0, 120, 32)).setTo(0);
    cases.push_back({"region flat where most windows lie", half_flat, noise(28, 82, 9)});
    cases.push_back({"inverted template scores near -1", 255 - embedded, templ});
    cases.push_back({"odd, awkward sizes", noise(37, 211, 10), noise(23, 101, 11)});
    cases.push_back({"odd transform width on the row route", noise(20, 75, 14), noise(18, 40, 15)});
    cases.push_back({"large region on the 2-D route", noise(300, 500, 12), noise(70, 70, 13)});
    return cases;
}

TEST(PreparedRegionTest, ScoresLikeMatchTemplateOnSyntheticCases) {
    for (const auto& c : synthetic_cases()) {
        SCOPED_TRACE(c.name);
        PreparedRegion region(c.region);
        EXPECT_NEAR(region.best_score(PreparedTemplate(c.templ)), best_score_plain(c.region, c.templ),
                    TOLERANCE);
    }
}

TEST(PreparedRegionTest, OneRegionServesManyTemplatesOfDifferentSizes) {
    const cv::Mat image = noise(32, 192, 20);
    PreparedRegion region(image);
    for (int width : {192, 178, 130, 82, 1}) {
        for (int height : {32, 28, 1}) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height);
            const cv::Mat templ = image(cv::Rect(192 - width, 32 - height, width, height)).clone();
            EXPECT_NEAR(region.best_score(PreparedTemplate(templ)), best_score_plain(image, templ),
                        TOLERANCE);
        }
    }
}

TEST(PreparedRegionTest, RejectsWhatItCannotMatch) {
    EXPECT_THROW(PreparedRegion(cv::Mat(32, 192, CV_8UC3, cv::Scalar::all(0))), std::invalid_argument);
    PreparedRegion region(noise(32, 100, 30));
    EXPECT_THROW((void)region.best_score(PreparedTemplate(noise(28, 101, 31))), std::invalid_argument);
    EXPECT_THROW((void)region.best_score(PreparedTemplate(noise(33, 50, 32))), std::invalid_argument);
}

// Templates of another type go the plain way, with the plain way's errors.
TEST(PreparedRegionTest, NonGreyTemplatesFallBackToPlainMatching) {
    cv::Mat as_float;
    noise(28, 82, 40).convertTo(as_float, CV_32F);
    PreparedRegion region(noise(32, 192, 41));
    EXPECT_THROW((void)region.best_score(PreparedTemplate(as_float)), cv::Exception);
}

// Real templates against real simulated frames, at the reference size and at scaled window sizes.
class RenderedFrameTest : public ::testing::TestWithParam<core::Size> {
protected:
    static void SetUpTestSuite() {
        logging::remove_default_sink();
        data_ =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    }
    static inline std::shared_ptr<const sim::SimGameData> data_;
};

// The plain reading of a template recognizer: one cv::matchTemplate per template, strictly greater
// replaces, then the two thresholds.
template <typename LabelT>
std::pair<std::optional<LabelT>, double> plain_recognize(const TemplateRecognizer<LabelT>& recognizer,
                                                         const cv::Mat& grey) {
    double best = -1.0;
    std::optional<LabelT> label;
    for (const auto& [candidate, images] : recognizer.templates()) {
        for (const auto& templ : images) {
            if (templ.rows > grey.rows || templ.cols > grey.cols) {
                continue;
            }
            const double score = best_score_plain(grey, templ);
            if (score > best) {
                best = score;
                label = candidate;
            }
        }
    }
    if (best < recognizer.profile().low_threshold) {
        label.reset();
    }
    return {label, best};
}

template <typename LabelT>
void expect_same_reading(const TemplateRecognizer<LabelT>& recognizer, const cv::Mat& colour_region,
                         const std::string& where) {
    SCOPED_TRACE(recognizer.name() + " at " + where);
    cv::Mat grey;
    cv::cvtColor(colour_region, grey, cv::COLOR_BGR2GRAY);
    PreparedRegion region(grey);
    for (const auto& [label, images] : recognizer.templates()) {
        for (const auto& templ : images) {
            if (templ.rows <= grey.rows && templ.cols <= grey.cols) {
                ASSERT_NEAR(region.best_score(PreparedTemplate(templ)), best_score_plain(grey, templ),
                            TOLERANCE)
                    << label_text(label);
            }
        }
    }
    const auto [expected_label, expected_score] = plain_recognize(recognizer, grey);
    const auto [label, score] = recognizer.recognize_roi(colour_region);
    EXPECT_EQ(label, expected_label);
    EXPECT_NEAR(score, expected_score, TOLERANCE);
}

TEST_P(RenderedFrameTest, RecognizersReadEveryPanelRegionAsPlainMatchingDoes) {
    const auto ctx = wiring::get_scanner_context_dep();
    auto game = sim::NorvaneGame::generate(data_, {.count = 6, .seed = 11});
    for (int selected = 0; selected < 6; selected += 2) {
        game.select(selected);
        auto physical =
            std::make_shared<core::InMemoryImageSource>(sim::render_offline(game, GetParam()).image);
        window::ScalingImageSource source(physical);
        const auto logical = source.logical_size();
        const auto profile = layout::build_resolution_profile(logical.width, logical.height);
        const std::string where = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) +
                                  " essence " + std::to_string(selected);
        expect_same_reading(*ctx.attr_recognizer, source.screenshot(profile->STATS_0_ROI()),
                            where + " row 0");
        expect_same_reading(*ctx.attr_recognizer, source.screenshot(profile->STATS_1_ROI()),
                            where + " row 1");
        expect_same_reading(*ctx.attr_recognizer, source.screenshot(profile->STATS_2_ROI()),
                            where + " row 2");
        expect_same_reading(*ctx.abandon_status_recognizer,
                            source.screenshot(profile->DEPRECATE_BUTTON_ROI()), where);
        expect_same_reading(*ctx.lock_status_recognizer, source.screenshot(profile->LOCK_BUTTON_ROI()),
                            where);
        expect_same_reading(*ctx.ui_scene_recognizer, source.screenshot(profile->ESSENCE_UI_ROI()), where);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, RenderedFrameTest,
                         ::testing::Values(core::Size{1920, 1080}, core::Size{2560, 1440},
                                           core::Size{1366, 768}, core::Size{3440, 1440},
                                           core::Size{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace gemsight::recognition
