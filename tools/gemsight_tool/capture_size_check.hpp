// Refuses saved captures whose shape would scale to an absurd logical frame (a sliver of pixels a
// thousand times taller than wide), which would otherwise take minutes and gigabytes to judge.
#pragma once

#include "layout/logical_size.hpp"

#include <fmt/format.h>

#include <opencv2/core/mat.hpp>

#include <stdexcept>

namespace gemsight::tool {

// Eight times the reference size on either axis is far beyond any real monitor arrangement.
inline constexpr int MAX_LOGICAL_EXTENT_FACTOR = 8;

inline void check_capture_size(const cv::Mat& capture) {
    if (capture.empty()) {
        throw std::invalid_argument("the image is empty");
    }
    const auto logical = layout::compute_logical_size(capture.cols, capture.rows);
    if (logical.width > layout::REF_WIDTH * MAX_LOGICAL_EXTENT_FACTOR ||
        logical.height > layout::REF_HEIGHT * MAX_LOGICAL_EXTENT_FACTOR) {
        throw std::invalid_argument(
            fmt::format("a {}x{} image is not a game window capture: it would scale to {}x{} logical pixels",
                        capture.cols, capture.rows, logical.width, logical.height));
    }
}

} // namespace gemsight::tool
