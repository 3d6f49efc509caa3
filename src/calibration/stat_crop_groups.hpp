// Stat-name crops gathered over a walk, grouped by look: crops of one name drawn at one place are
// pixel for pixel alike, while two names differ in whole glyphs. A tight threshold keeps every group to
// one name; one name may still form several groups (drawn in different rows at a fractional scale),
// which labelling joins again.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <limits>
#include <vector>

namespace gemsight::calibration {

// Crops whose mean grey difference stays at or below this show the same name.
inline constexpr double SAME_NAME_MAX_DIFFERENCE = 3.0;

// The mean absolute grey difference of two crops of one size; infinity when the sizes differ.
[[nodiscard]] double crop_difference(const cv::Mat& a, const cv::Mat& b);

struct CropGroup {
    std::vector<cv::Mat> crops; // grey, as cut; the first one stands for the group when comparing
};

class StatCropGrouper {
public:
    explicit StatCropGrouper(double max_difference = SAME_NAME_MAX_DIFFERENCE)
        : max_difference_(max_difference) {}

    // Puts a grey crop into the first group it matches, or starts a new one.
    void add(const cv::Mat& grey_crop);

    [[nodiscard]] const std::vector<CropGroup>& groups() const { return groups_; }
    [[nodiscard]] std::size_t crop_count() const { return crop_count_; }

private:
    double max_difference_;
    std::vector<CropGroup> groups_;
    std::size_t crop_count_ = 0;
};

} // namespace gemsight::calibration
