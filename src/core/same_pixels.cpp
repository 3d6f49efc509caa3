// Pixel-for-pixel equality of images and of views into larger ones.
#include "core/same_pixels.hpp"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstring>

namespace gemsight::core {

bool same_pixels(const cv::Mat& capture, const cv::Mat& reference) {
    if (capture.size() != reference.size() || capture.type() != reference.type()) {
        return false;
    }
    if (capture.empty()) {
        return true;
    }
    if (capture.dims > 2 || capture.depth() == CV_32F || capture.depth() == CV_64F ||
        capture.depth() == CV_16F) {
        // Equal values, not equal bits: 0.0 equals -0.0.
        return cv::norm(capture, reference, cv::NORM_INF) == 0.0;
    }
    // Integer pixels are equal when their bytes are: one comparison per row (one in all for whole
    // images), which stops at the first difference. OpenCV's NORM_INF of two 8-bit images walks
    // every byte one at a time, and the scan's waits compare the detail panel on every poll.
    const std::size_t row_bytes = capture.elemSize() * static_cast<std::size_t>(capture.cols);
    if (capture.isContinuous() && reference.isContinuous()) {
        return std::memcmp(capture.data, reference.data,
                           row_bytes * static_cast<std::size_t>(capture.rows)) == 0;
    }
    for (int row = 0; row < capture.rows; ++row) {
        if (std::memcmp(capture.ptr(row), reference.ptr(row), row_bytes) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace gemsight::core
