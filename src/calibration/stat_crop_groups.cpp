// Grouping stat-name crops by pixel difference.
#include "calibration/stat_crop_groups.hpp"

#include <opencv2/core.hpp>

namespace gemsight::calibration {

double crop_difference(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type() || a.empty()) {
        return std::numeric_limits<double>::infinity();
    }
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::mean(difference)[0];
}

void StatCropGrouper::add(const cv::Mat& grey_crop) {
    ++crop_count_;
    for (CropGroup& group : groups_) {
        if (crop_difference(group.crops.front(), grey_crop) <= max_difference_) {
            group.crops.push_back(grey_crop);
            return;
        }
    }
    groups_.push_back({.crops = {grey_crop}});
}

} // namespace gemsight::calibration
