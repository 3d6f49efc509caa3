// Grey, dark-on-light, scaled and padded line images for OCR.
#include "recognition/ocr/line_image.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace gemsight::recognition::ocr {

namespace {

int median_grey(const cv::Mat& grey) {
    std::vector<int> histogram(256, 0);
    for (int y = 0; y < grey.rows; ++y) {
        const auto* row = grey.ptr<unsigned char>(y);
        for (int x = 0; x < grey.cols; ++x) {
            ++histogram[row[x]];
        }
    }
    const long half = static_cast<long>(grey.total()) / 2;
    long seen = 0;
    for (int value = 0; value < 256; ++value) {
        seen += histogram[static_cast<std::size_t>(value)];
        if (seen > half) {
            return value;
        }
    }
    return 255;
}

// A pixel this much darker than the ground is ink; fainter ones are antialiasing or panel texture.
constexpr int INK_CONTRAST = 80;

// The ink's bounding box with an eighth of its height as a margin all round, inside the image; the
// whole image when it shows no ink.
cv::Rect ink_box(const cv::Mat& grey, int ground) {
    const cv::Mat ink = grey < (ground - INK_CONTRAST);
    cv::Rect box = cv::boundingRect(ink);
    if (box.width <= 0 || box.height <= 0) {
        return {0, 0, grey.cols, grey.rows};
    }
    const int margin = std::max(1, box.height / 8);
    box -= cv::Point(margin, margin);
    box += cv::Size(2 * margin, 2 * margin);
    return box & cv::Rect(0, 0, grey.cols, grey.rows);
}

} // namespace

cv::Mat prepare_line_image(const cv::Mat& crop, int target_height_px) {
    if (crop.empty()) {
        return {};
    }
    cv::Mat grey;
    if (crop.channels() == 3) {
        cv::cvtColor(crop, grey, cv::COLOR_BGR2GRAY);
    } else if (crop.channels() == 4) {
        cv::cvtColor(crop, grey, cv::COLOR_BGRA2GRAY);
    } else {
        grey = crop.clone();
    }
    // The ground is what most of a line crop shows; text on a dark ground is turned dark-on-light.
    if (median_grey(grey) < 128) {
        cv::bitwise_not(grey, grey);
    }
    // Full contrast: the ground white and the strongest ink black.
    cv::normalize(grey, grey, 0, 255, cv::NORM_MINMAX);
    const int ground = median_grey(grey);
    grey = grey(ink_box(grey, ground)).clone();
    if (target_height_px > 0 && grey.rows != target_height_px) {
        // The ink, not the crop, is brought to the height: the same name in a smaller font or with
        // more room around it reaches the reader at the same size.
        const double scale = static_cast<double>(target_height_px) / grey.rows;
        cv::resize(grey, grey, cv::Size(), scale, scale, scale > 1.0 ? cv::INTER_CUBIC : cv::INTER_AREA);
    }
    const int pad = std::max(4, grey.rows / 4);
    cv::copyMakeBorder(grey, grey, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(ground));
    return grey;
}

} // namespace gemsight::recognition::ocr
