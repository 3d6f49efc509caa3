// A fingerprint of an image's pixels, so a crop seen before is not read again.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>

namespace gemsight::recognition::ocr {

// 64-bit FNV-1a over the size, type and pixel bytes (row by row, so views work).
[[nodiscard]] std::uint64_t crop_hash(const cv::Mat& image);

} // namespace gemsight::recognition::ocr
