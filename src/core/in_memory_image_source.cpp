// Views into one cached frame.
#include "core/in_memory_image_source.hpp"

#include <algorithm>

namespace gemsight::core {

InMemoryImageSource::InMemoryImageSource(cv::Mat full_image)
    : image_(std::move(full_image)), width_(image_.cols), height_(image_.rows) {}

InMemoryImageSource InMemoryImageSource::cache_from(ImageSource& other) {
    return InMemoryImageSource(other.screenshot());
}

cv::Mat InMemoryImageSource::screenshot(const std::optional<Region>& relative_region) {
    if (!relative_region) {
        return image_;
    }
    // Clamp to the frame; negative corners are clamped to zero as well.
    const int x0 = std::clamp(relative_region->x0(), 0, width_);
    const int y0 = std::clamp(relative_region->y0(), 0, height_);
    const int x1 = std::clamp(relative_region->x1(), x0, width_);
    const int y1 = std::clamp(relative_region->y1(), y0, height_);
    return image_(cv::Range(y0, y1), cv::Range(x0, x1));
}

} // namespace gemsight::core
