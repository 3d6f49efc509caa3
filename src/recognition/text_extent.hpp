// Whether a region shows text beyond where a matched template ends: a template cut from a shorter
// name matches the start of a longer one, and only the ink left over tells them apart.
#pragma once

#include <opencv2/core/mat.hpp>

namespace gemsight::recognition {

struct InkExtentRule {
    // A pixel is ink when it differs from the region's background (its median grey) by more than this.
    int contrast = 60;
    // Columns this close past the template's right edge may still hold its text's antialiased edge.
    int margin = 3;
    // Fewer ink pixels than this beyond the edge are noise, not a letter.
    int min_pixels = 4;
};

// The background grey level of an 8-bit text region: its median, as text never covers half of it.
[[nodiscard]] int text_background(const cv::Mat& grey);

// True when the 8-bit grey region holds at least rule.min_pixels ink pixels right of column
// `right_edge + rule.margin`.
[[nodiscard]] bool ink_right_of(const cv::Mat& grey, int background, int right_edge,
                                const InkExtentRule& rule);

} // namespace gemsight::recognition
