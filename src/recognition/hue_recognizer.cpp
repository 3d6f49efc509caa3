// Colour conversion shared by every hue recognizer.
#include "recognition/hue_recognizer.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace gemsight::recognition {

Hsv bgr_to_hsv(const std::array<double, 3>& bgr) {
    // static_cast truncates toward zero, so a mean of 127.9 is read as 127.
    const auto channel = [](double value) {
        return static_cast<unsigned char>(std::clamp(static_cast<int>(value), 0, 255));
    };
    const cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(channel(bgr[0]), channel(bgr[1]), channel(bgr[2])));
    cv::Mat hsv;
    cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
    const auto value = hsv.at<cv::Vec3b>(0, 0);
    return {value[0], value[1], value[2]};
}

Hsv bgr_to_hsv(const Bgr& bgr) {
    return bgr_to_hsv(std::array<double, 3>{static_cast<double>(bgr[0]), static_cast<double>(bgr[1]),
                                            static_cast<double>(bgr[2])});
}

double hue_distance_deg(double a, double b) {
    const double distance = std::abs(a - b);
    return distance > 180.0 ? 360.0 - distance : distance;
}

} // namespace gemsight::recognition
