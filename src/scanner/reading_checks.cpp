// Flatness and consistency tests behind the unreadable verdict.
#include "scanner/reading_checks.hpp"

#include <fmt/format.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace gemsight::scanner {

std::string UnreadableReading::describe() const {
    switch (part) {
    case Part::stat:
        return fmt::format("第 {} 条属性（最佳匹配分数 {:.3f}）", row + 1, best_score);
    case Part::level:
        return fmt::format("第 {} 条属性的等级", row + 1);
    case Part::rarity:
        return fmt::format("稀有度（最佳匹配分数 {:.3f}）", best_score);
    }
    return "基质";
}

bool is_plain_region(const cv::Mat& image, double max_stddev) {
    if (image.empty()) {
        return false;
    }
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(image, mean, stddev);
    for (int channel = 0; channel < image.channels() && channel < 4; ++channel) {
        if (stddev[channel] > max_stddev) {
            return false;
        }
    }
    return true;
}

bool level_squares_plain(const cv::Mat& image, const std::vector<core::Point>& points, int radius) {
    const cv::Rect bounds(0, 0, image.cols, image.rows);
    for (const core::Point& point : points) {
        const cv::Rect square(point.x - radius, point.y - radius, 2 * radius + 1, 2 * radius + 1);
        if ((square & bounds) != square) {
            return false;
        }
        cv::Mat grey;
        if (image.channels() == 1) {
            grey = image(square);
        } else {
            cv::cvtColor(image(square), grey,
                         image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
        }
        if (!is_plain_region(grey, LEVEL_SQUARE_MAX_STDDEV)) {
            return false;
        }
    }
    return true;
}

std::optional<UnreadableReading> levels_not_fitting_stats(const EssenceData& data) {
    for (std::size_t row = 0; row < data.stats.size(); ++row) {
        if (data.stats[row].has_value() != data.levels[row].has_value()) {
            return UnreadableReading{
                .part = UnreadableReading::Part::level, .row = static_cast<int>(row), .best_score = 0.0};
        }
    }
    return std::nullopt;
}

} // namespace gemsight::scanner
