// Reads a stat's level by counting its lit level icons from the left.
#pragma once

#include "layout/resolution_profile.hpp"
#include "recognition/brightness_detector.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::recognition {

struct AttributeLevelRecognizerProfile {
    BrightnessDetectorProfile brightness_profile;
};

[[nodiscard]] std::string describe(const AttributeLevelRecognizerProfile& profile);

class AttributeLevelRecognizer {
public:
    AttributeLevelRecognizer(std::string name, AttributeLevelRecognizerProfile profile);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const AttributeLevelRecognizerProfile& profile() const { return profile_; }
    [[nodiscard]] std::string text() const { return "[" + name_ + "]"; }
    [[nodiscard]] const BrightnessDetector& brightness_detector() const { return brightness_detector_; }

    // `image` is the whole logical client area (colour or grey). The count stops at the first dark
    // icon; absent when the first icon is dark. Throws std::out_of_range for a stat index the profile
    // lacks and std::invalid_argument for an unsupported channel count.
    [[nodiscard]] std::optional<int>
    recognize_level(const cv::Mat& image, int stat_index,
                    const layout::ResolutionProfile& resolution_profile) const;
    // The same count over explicit icon points (left to right) in `image`'s own coordinates, so a
    // caller may pass a cut-out of the frame with the points moved by the cut-out's origin.
    [[nodiscard]] std::optional<int> recognize_level(const cv::Mat& image,
                                                     const std::vector<core::Point>& icon_points) const;

private:
    std::string name_;
    AttributeLevelRecognizerProfile profile_;
    BrightnessDetector brightness_detector_;
};

} // namespace gemsight::recognition
