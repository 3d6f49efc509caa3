// Template cuts from captures of the player's screen.
#include "calibration/template_cuts.hpp"

#include "imaging/image_utils.hpp"
#include "recognition/text_extent.hpp"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdlib>

namespace gemsight::calibration {

std::string stat_template_name(const std::string& stat_id) {
    return stat_id + ".png";
}

cv::Mat grey_of(const cv::Mat& image) {
    return imaging::to_gray_image(image).clone();
}

bool is_flat_cut(const cv::Mat& grey) {
    if (grey.empty()) {
        return true;
    }
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(grey, mean, stddev);
    return stddev[0] < FLAT_CUT_MAX_STDDEV;
}

cv::Mat inset_cut(const cv::Mat& image, int inset_x, int inset_y) {
    const cv::Rect inner(inset_x, inset_y, image.cols - 2 * inset_x, image.rows - 2 * inset_y);
    if (inner.width <= 0 || inner.height <= 0) {
        return {};
    }
    return image(inner).clone();
}

std::optional<cv::Mat> stat_name_template(const cv::Mat& row_grey, const StatNameCut& cut) {
    if (row_grey.empty() || row_grey.type() != CV_8UC1 || row_grey.rows <= 2 * cut.inset_y ||
        row_grey.cols <= cut.right_gap + 1) {
        return std::nullopt;
    }
    const int background = recognition::text_background(row_grey);
    int first_ink = -1;
    int last_ink = -1;
    for (int x = 0; x < row_grey.cols; ++x) {
        for (int y = cut.inset_y; y < row_grey.rows - cut.inset_y; ++y) {
            if (std::abs(static_cast<int>(row_grey.at<std::uint8_t>(y, x)) - background) > cut.contrast) {
                first_ink = first_ink < 0 ? x : first_ink;
                last_ink = x;
                break;
            }
        }
    }
    if (first_ink < 0) {
        return std::nullopt;
    }
    const int left = std::max(0, first_ink - cut.leading);
    const int right = std::min(last_ink + 1 + cut.trailing, row_grey.cols - cut.right_gap);
    if (right <= left) {
        return std::nullopt;
    }
    return row_grey(cv::Rect(left, cut.inset_y, right - left, row_grey.rows - 2 * cut.inset_y)).clone();
}

} // namespace gemsight::calibration
