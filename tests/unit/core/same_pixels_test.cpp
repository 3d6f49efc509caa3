#include "core/same_pixels.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace gemsight::core {
namespace {

TEST(SamePixelsTest, ComparesSizeTypeAndEveryPixel) {
    const cv::Mat a(4, 4, CV_8UC3, cv::Scalar::all(7));
    cv::Mat b = a.clone();
    EXPECT_TRUE(same_pixels(a, b));
    b.at<cv::Vec3b>(3, 3)[2] = 8;
    EXPECT_FALSE(same_pixels(a, b));
    EXPECT_FALSE(same_pixels(a, cv::Mat(4, 5, CV_8UC3, cv::Scalar::all(7))));
    EXPECT_FALSE(same_pixels(a, cv::Mat(4, 4, CV_8UC1, cv::Scalar::all(7))));
    EXPECT_FALSE(same_pixels(a, cv::Mat()));
    EXPECT_TRUE(same_pixels(cv::Mat(), cv::Mat()));
}

TEST(SamePixelsTest, ComparesOnlyTheViewsOfRegionsCutFromLargerImages) {
    // Views into larger images have rows apart from each other: only the pixels inside count.
    const cv::Mat whole(20, 30, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat other = whole.clone();
    const cv::Rect inside(5, 4, 10, 8);
    other(cv::Rect(0, 0, 30, 4)).setTo(cv::Scalar::all(99)); // above the region
    other.at<cv::Vec3b>(4, 15) = cv::Vec3b(99, 99, 99);      // just right of its first row
    EXPECT_TRUE(same_pixels(whole(inside), other(inside)));
    EXPECT_TRUE(same_pixels(whole(inside), whole(inside).clone()));
    struct Case {
        const char* where;
        cv::Point at;
        int channel;
    };
    for (const Case& c : {Case{"first pixel", {5, 4}, 0}, Case{"last pixel, last channel", {14, 11}, 2},
                          Case{"last column of a middle row", {14, 7}, 1}}) {
        SCOPED_TRACE(c.where);
        cv::Mat changed = other.clone();
        changed.at<cv::Vec3b>(c.at)[c.channel] += 1;
        EXPECT_FALSE(same_pixels(whole(inside), changed(inside)));
        EXPECT_FALSE(same_pixels(changed(inside).clone(), whole(inside)));
    }
}

TEST(SamePixelsTest, FloatingPointImagesCompareByValue) {
    const cv::Mat zero(2, 3, CV_32FC1, cv::Scalar(0.0));
    const cv::Mat negative_zero(2, 3, CV_32FC1, cv::Scalar(-0.0));
    EXPECT_TRUE(same_pixels(zero, negative_zero));
    cv::Mat changed = zero.clone();
    changed.at<float>(1, 2) = 1e-6F;
    EXPECT_FALSE(same_pixels(zero, changed));
}

} // namespace
} // namespace gemsight::core
