// Reads a rendered frame the way Gemsight does, with the layout numbers written out independently:
// scale to the logical size, crop the regions, match templates, look at hues and brightness.
#pragma once

#include "core/utf8_path.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::sim::testing {

inline std::filesystem::path templates_dir() {
    return std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "templates";
}

struct LogicalFrame {
    cv::Mat image; // BGR at the logical size
    int width = 0;
    int height = 0;

    explicit LogicalFrame(const cv::Mat& physical) {
        const double ratio = static_cast<double>(physical.cols) / physical.rows;
        const double scale = ratio >= 1920.0 / 1080.0 ? 1080.0 / physical.rows : 1920.0 / physical.cols;
        width = static_cast<int>(std::nearbyint(physical.cols * scale));
        height = static_cast<int>(std::nearbyint(physical.rows * scale));
        if (scale == 1.0) {
            image = physical;
        } else {
            cv::resize(physical, image, cv::Size(width, height), 0, 0,
                       scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
        }
    }
    [[nodiscard]] int anchored(int x) const { return width - (1920 - x); }
    // A region given at its 1920 x 1080 place, right-anchored or not.
    [[nodiscard]] cv::Mat crop(int x0, int y0, int x1, int y1, bool right_anchored) const {
        const int shift = right_anchored ? width - 1920 : 0;
        return image(cv::Rect(x0 + shift, y0, x1 - x0, y1 - y0));
    }
};

inline double match_score(const cv::Mat& region_bgr, const cv::Mat& template_grey) {
    cv::Mat grey;
    cv::cvtColor(region_bgr, grey, cv::COLOR_BGR2GRAY);
    if (template_grey.cols > grey.cols || template_grey.rows > grey.rows) {
        return -1.0;
    }
    cv::Mat result;
    cv::matchTemplate(grey, template_grey, result, cv::TM_CCOEFF_NORMED);
    double best = -1.0;
    cv::minMaxLoc(result, nullptr, &best);
    return std::isfinite(best) ? best : -1.0;
}

// `relative` is UTF-8 text, as the templates' names are.
inline cv::Mat load_template(std::string_view relative) {
    std::ifstream in(templates_dir() / core::utf8_path(relative), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    cv::Mat image = bytes.empty() ? cv::Mat() : cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    if (image.empty()) {
        throw std::runtime_error("missing template " + std::string(relative));
    }
    return image;
}

// The best of a set of labelled templates over a region.
inline std::pair<std::string, double> best_match(const cv::Mat& region,
                                                 const std::map<std::string, cv::Mat>& templates) {
    std::pair<std::string, double> best{"", -1.0};
    for (const auto& [label, image] : templates) {
        const double score = match_score(region, image);
        if (score > best.second) {
            best = {label, score};
        }
    }
    return best;
}

// Hue in degrees of the region's mean colour, or nothing when it is too grey to tell.
inline std::optional<int> mean_hue(const cv::Mat& region) {
    const cv::Scalar mean = cv::mean(region);
    cv::Mat pixel(
        1, 1, CV_8UC3,
        cv::Scalar(static_cast<int>(mean[0]), static_cast<int>(mean[1]), static_cast<int>(mean[2])));
    cv::Mat hsv;
    cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
    const auto value = hsv.at<cv::Vec3b>(0, 0);
    if (value[1] < 50) {
        return std::nullopt;
    }
    return value[0] * 2;
}

inline std::string rarity_from_hue(std::optional<int> hue) {
    if (!hue) {
        return "other";
    }
    const auto distance = [&](int target) {
        const int d = std::abs(*hue - target);
        return d > 180 ? 360 - d : d;
    };
    if (distance(44) <= 15) {
        return "5";
    }
    if (distance(264) <= 15) {
        return "4";
    }
    return "other";
}

inline bool bright_square(const cv::Mat& bgr, int x, int y, int radius, double threshold) {
    cv::Mat grey;
    cv::cvtColor(bgr(cv::Rect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1)), grey,
                 cv::COLOR_BGR2GRAY);
    return cv::mean(grey)[0] > threshold;
}

} // namespace gemsight::sim::testing
