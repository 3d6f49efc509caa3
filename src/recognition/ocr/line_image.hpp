// Turns a crop of one line of game text into what an OCR engine reads best: dark text on a light
// ground, tall enough, with a quiet border.
#pragma once

#include <opencv2/core/mat.hpp>

namespace gemsight::recognition::ocr {

// Grey, dark-on-light (the game draws light text on dark panels; either polarity is accepted),
// scaled so the crop is about `target_height_px` tall, padded with the ground colour.
[[nodiscard]] cv::Mat prepare_line_image(const cv::Mat& crop, int target_height_px = 64);

} // namespace gemsight::recognition::ocr
