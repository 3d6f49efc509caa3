// The layout drawn over a capture of the game window: every region, point and the icon grid of the
// layout for the capture's logical size, on the capture scaled exactly as a live capture is.
#pragma once

#include "core/point.hpp"

#include <opencv2/core.hpp>

namespace gemsight::diagnostics {

struct LayoutOverlay {
    cv::Mat image;      // the capture in logical pixels with the layout drawn on it
    core::Size logical; // the logical size the layout was built for
};

// Throws what scaling or building the layout throws for a capture of an unusable size.
[[nodiscard]] LayoutOverlay draw_layout_overlay(const cv::Mat& capture);

} // namespace gemsight::diagnostics
