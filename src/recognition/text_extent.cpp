// The ink beyond a matched template's right edge, measured against the region's own background.
#include "recognition/text_extent.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace gemsight::recognition {

int text_background(const cv::Mat& grey) {
    CV_Assert(grey.type() == CV_8UC1);
    std::array<int, 256> histogram{};
    for (int row = 0; row < grey.rows; ++row) {
        const auto* pixels = grey.ptr<unsigned char>(row);
        for (int col = 0; col < grey.cols; ++col) {
            ++histogram[pixels[col]];
        }
    }
    const long half = (static_cast<long>(grey.rows) * grey.cols + 1) / 2;
    long seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[static_cast<std::size_t>(level)];
        if (seen >= half) {
            return level;
        }
    }
    return 255;
}

bool ink_right_of(const cv::Mat& grey, int background, int right_edge, const InkExtentRule& rule) {
    CV_Assert(grey.type() == CV_8UC1);
    const int first = std::max(right_edge + rule.margin, 0);
    if (first >= grey.cols || grey.empty()) {
        return false;
    }
    int ink = 0;
    for (int row = 0; row < grey.rows; ++row) {
        const auto* pixels = grey.ptr<unsigned char>(row);
        for (int col = first; col < grey.cols; ++col) {
            if (std::abs(pixels[col] - background) > rule.contrast && ++ink >= rule.min_pixels) {
                return true;
            }
        }
    }
    return false;
}

} // namespace gemsight::recognition
