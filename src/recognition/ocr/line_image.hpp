// Turns a crop of one line of game text into what an OCR engine reads best: dark text on a light
// ground, tall enough, with a quiet border.
#pragma once

#include <opencv2/core/mat.hpp>

namespace gemsight::recognition::ocr {

// Grey, dark-on-light (the game draws light text on dark panels; either polarity is accepted),
// trimmed to the ink with a small margin, scaled so that is `target_height_px` tall, padded with the
// ground colour. 48 px read every stat name of the simulated game's looks at both window sizes;
// 32, 44, 52, 56 and the whole crop at 64 each lost one to three names.
[[nodiscard]] cv::Mat prepare_line_image(const cv::Mat& crop, int target_height_px = 48);

} // namespace gemsight::recognition::ocr
