// Exact comparison of two images, cheap enough to run on every poll of a screen region.
#pragma once

#include <opencv2/core/mat.hpp>

namespace gemsight::core {

// An image equal to `reference` pixel for pixel (same size and type). Floating-point images compare
// by value (0.0 equals -0.0); all others by their bytes, stopping at the first difference.
[[nodiscard]] bool same_pixels(const cv::Mat& capture, const cv::Mat& reference);

} // namespace gemsight::core
