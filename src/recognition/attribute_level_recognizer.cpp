// Level counting over the icon points of the resolution profile.
#include "recognition/attribute_level_recognizer.hpp"

#include "logging/logger.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace gemsight::recognition {

std::string describe(const AttributeLevelRecognizerProfile& profile) {
    return fmt::format("AttributeLevelRecognizerProfile(brightness_profile={})",
                       describe(profile.brightness_profile));
}

AttributeLevelRecognizer::AttributeLevelRecognizer(std::string name, AttributeLevelRecognizerProfile profile)
    : name_(std::move(name)), profile_(profile),
      brightness_detector_(name_ + ".BrightnessDetector", profile_.brightness_profile) {
    logging::logger()
        .opt({.lazy = true})
        .debug(
            "Created {} with profile: {}", [this] { return text(); }, [this] { return describe(profile_); });
}

std::optional<int>
AttributeLevelRecognizer::recognize_level(const cv::Mat& image, int stat_index,
                                          const layout::ResolutionProfile& resolution_profile) const {
    // The detector converts only the squares it samples, so reject what grey conversion would reject
    // up front rather than only when a square happens to be inside the image.
    const int channels = image.channels();
    if (channels != 1 && channels != 3 && channels != 4) {
        throw std::invalid_argument("Unsupported image format for grayscale conversion.");
    }
    const auto rows = resolution_profile.STATS_LEVEL_ICON_POINTS();
    return recognize_level(image, rows.at(static_cast<std::size_t>(stat_index)));
}

std::optional<int> AttributeLevelRecognizer::recognize_level(const cv::Mat& image,
                                                             const std::vector<core::Point>& points) const {
    const int channels = image.channels();
    if (channels != 1 && channels != 3 && channels != 4) {
        throw std::invalid_argument("Unsupported image format for grayscale conversion.");
    }
    int level = 0;
    for (const auto& point : points) {
        if (!brightness_detector_.is_bright(image, point)) {
            break;
        }
        ++level;
    }
    if (level == 0) {
        return std::nullopt;
    }
    return level;
}

} // namespace gemsight::recognition
