// Tells whether the small square around one point is lit, by its mean grey level.
#pragma once

#include "core/point.hpp"

#include <opencv2/core/mat.hpp>

#include <string>

namespace gemsight::recognition {

struct BrightnessDetectorProfile {
    int threshold = 200;   // lit when the mean is strictly above this
    int sample_radius = 3; // the square has side 2 * sample_radius + 1
};

[[nodiscard]] std::string describe(const BrightnessDetectorProfile& profile);

class BrightnessDetector {
public:
    BrightnessDetector(std::string name, BrightnessDetectorProfile profile);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const BrightnessDetectorProfile& profile() const { return profile_; }
    [[nodiscard]] std::string text() const { return "[" + name_ + "]"; }

    // A square not wholly inside the image is not measurable: a warning, and false. Colour images are
    // accepted too; only the sampled square is converted to grey.
    [[nodiscard]] bool is_bright(const cv::Mat& image, core::Point point) const;

private:
    std::string name_;
    BrightnessDetectorProfile profile_;
};

} // namespace gemsight::recognition
