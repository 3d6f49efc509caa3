#include "calibration/template_cuts.hpp"

#include "calibration/stat_crop_groups.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace gemsight::calibration {
namespace {

// A stat row as the panel draws it: dark background, light text from `text_left` to `text_right`.
cv::Mat row_with_text(int text_left, int text_right, int seed = 0) {
    cv::Mat row(32, 192, CV_8UC1, cv::Scalar(40));
    for (int x = text_left; x < text_right; x += 6) {
        cv::rectangle(row, cv::Rect(x, 9 + (x + seed) % 5, 3, 12), cv::Scalar(230), cv::FILLED);
    }
    return row;
}

TEST(StatNameTemplate, SpansTheInkWithBackgroundBeforeAndAGlyphAfter) {
    struct Case {
        int text_left;
        int text_right;
        int expected_left; // four columns before the ink, within the region
    };
    const Case cases[] = {
        {10, 70, 6},  // short name: a full glyph of background after it
        {2, 100, 0},  // ink at the left edge: no column before the region
        {10, 185, 6}, // long name: stops short of the region's right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text_right);
        const cv::Mat row = row_with_text(c.text_left, c.text_right);
        const auto templ = stat_name_template(row);
        ASSERT_TRUE(templ.has_value());
        int last_ink = c.text_left;
        for (int x = c.text_left; x < c.text_right; x += 6) {
            last_ink = x + 2;
        }
        const int right = std::min(last_ink + 1 + 32, 190);
        EXPECT_EQ(templ->cols, right - c.expected_left);
        EXPECT_EQ(templ->rows, 28);
        EXPECT_LT(templ->cols, row.cols); // it slides inside the row region
    }
}

TEST(StatNameTemplate, BlankOrFaintRowGivesNothing) {
    EXPECT_FALSE(stat_name_template(cv::Mat(32, 192, CV_8UC1, cv::Scalar(40))).has_value());
    cv::Mat faint(32, 192, CV_8UC1, cv::Scalar(40));
    cv::rectangle(faint, cv::Rect(10, 10, 30, 10), cv::Scalar(70), cv::FILLED); // below the ink contrast
    EXPECT_FALSE(stat_name_template(faint).has_value());
    EXPECT_FALSE(stat_name_template(cv::Mat()).has_value());
}

TEST(FlatCut, OnlyInkedCutsServe) {
    cv::Mat plain(26, 92, CV_8UC1, cv::Scalar(90));
    EXPECT_TRUE(is_flat_cut(plain));
    cv::Mat noisy = plain.clone();
    cv::randu(noisy, cv::Scalar(86), cv::Scalar(95)); // a gradient or compression noise, no text
    EXPECT_TRUE(is_flat_cut(noisy));
    cv::Mat title = plain.clone();
    cv::putText(title, "ESSENCE", {4, 20}, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(240), 2);
    EXPECT_FALSE(is_flat_cut(title));
    EXPECT_TRUE(is_flat_cut(cv::Mat()));
}

TEST(StatCropGrouper, OneGroupPerLookAndNoTwoNamesTogether) {
    StatCropGrouper grouper;
    const cv::Mat a = row_with_text(10, 70);
    const cv::Mat b = row_with_text(10, 90);    // a longer name sharing the start
    const cv::Mat c = row_with_text(10, 70, 2); // same length, other glyphs
    cv::Mat a_noisy = a.clone();
    a_noisy.at<std::uint8_t>(5, 5) = 200; // one stray pixel: still the same name
    for (const cv::Mat& crop : {a, b, a_noisy, c, a, b}) {
        grouper.add(crop);
    }
    ASSERT_EQ(grouper.groups().size(), 3U);
    EXPECT_EQ(grouper.groups()[0].crops.size(), 3U);
    EXPECT_EQ(grouper.groups()[1].crops.size(), 2U);
    EXPECT_EQ(grouper.groups()[2].crops.size(), 1U);
    EXPECT_EQ(grouper.crop_count(), 6U);
    // Crops of other sizes never join.
    grouper.add(a(cv::Rect(0, 0, 191, 32)).clone());
    EXPECT_EQ(grouper.groups().size(), 4U);
}

} // namespace
} // namespace gemsight::calibration
