// Mean-brightness test of one sampled square.
#include "recognition/brightness_detector.hpp"

#include "imaging/image_utils.hpp"
#include "logging/logger.hpp"

#include <fmt/format.h>
#include <opencv2/core.hpp>

namespace gemsight::recognition {

std::string describe(const BrightnessDetectorProfile& profile) {
    return fmt::format("BrightnessDetectorProfile(threshold={}, sample_radius={})", profile.threshold,
                       profile.sample_radius);
}

BrightnessDetector::BrightnessDetector(std::string name, BrightnessDetectorProfile profile)
    : name_(std::move(name)), profile_(profile) {}

bool BrightnessDetector::is_bright(const cv::Mat& image, core::Point point) const {
    const auto& log = logging::logger();
    const auto point_text = [&] { return fmt::format("Point(x={}, y={})", point.x, point.y); };
    const core::Region square = imaging::make_region_from_center(point, profile_.sample_radius);
    if (imaging::region_out_of_bounds(square, image.cols, image.rows)) {
        log.warning("{}坐标点 {} 超出图像范围", text(), point_text());
        return false;
    }
    // Converting only the square gives the same samples as converting the whole frame first.
    const cv::Mat samples = imaging::to_gray_image(
        image(cv::Range(square.y0(), square.y1()), cv::Range(square.x0(), square.x1())));
    const double brightness = cv::mean(samples)[0];
    const bool lit = brightness > profile_.threshold;
    log.trace("{}坐标点 {} 亮度={:.1f}, 状态={}", text(), point_text(), brightness, lit ? "亮色" : "暗色");
    return lit;
}

} // namespace gemsight::recognition
