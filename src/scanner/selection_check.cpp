// Panel comparison and the card-change test behind the cell-click confirmation.
#include "scanner/selection_check.hpp"

#include <opencv2/core.hpp>

namespace gemsight::scanner {

bool same_panel(const EssenceData& a, const EssenceData& b) {
    return a.stats == b.stats && a.levels == b.levels && a.rarity == b.rarity &&
           a.abandon_label == b.abandon_label && a.lock_label == b.lock_label;
}

bool card_looks_changed(core::ImageSource& image_source, const cv::Mat& page_frame, int x, int y) {
    if (page_frame.empty()) {
        return false;
    }
    const cv::Rect wanted(x - CARD_CHECK_HALF_SIDE, y - CARD_CHECK_HALF_SIDE, 2 * CARD_CHECK_HALF_SIDE + 1,
                          2 * CARD_CHECK_HALF_SIDE + 1);
    const cv::Rect square = wanted & cv::Rect(0, 0, page_frame.cols, page_frame.rows);
    if (square.empty()) {
        return false;
    }
    const cv::Mat now = image_source.screenshot(
        core::Region{{square.x, square.y}, {square.x + square.width, square.y + square.height}});
    const cv::Mat before = page_frame(square);
    if (now.size() != before.size() || now.type() != before.type()) {
        return false;
    }
    cv::Mat difference;
    cv::absdiff(now, before, difference);
    const cv::Scalar mean = cv::mean(difference);
    double total = 0.0;
    for (int channel = 0; channel < difference.channels(); ++channel) {
        total += mean[channel];
    }
    return total / difference.channels() > CARD_CHANGE_MIN_MEAN_DIFFERENCE;
}

} // namespace gemsight::scanner
