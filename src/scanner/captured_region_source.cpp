// Serving crops of an earlier capture.
#include "scanner/captured_region_source.hpp"

#include <opencv2/core.hpp>

#include <stdexcept>

namespace gemsight::scanner {

CapturedRegionSource::CapturedRegionSource(core::ImageSource& live, core::Region region, cv::Mat pixels)
    : live_(live), region_(region), pixels_(std::move(pixels)) {
    if (pixels_.cols != region_.width() || pixels_.rows != region_.height()) {
        throw std::invalid_argument("CapturedRegionSource: the pixels are not the size of their region");
    }
}

cv::Mat CapturedRegionSource::screenshot(const std::optional<core::Region>& relative_region) {
    if (relative_region && !relative_region->empty() && relative_region->x0() >= region_.x0() &&
        relative_region->y0() >= region_.y0() && relative_region->x1() <= region_.x1() &&
        relative_region->y1() <= region_.y1()) {
        const cv::Rect inside(relative_region->x0() - region_.x0(), relative_region->y0() - region_.y0(),
                              relative_region->width(), relative_region->height());
        return pixels_(inside).clone();
    }
    return live_.screenshot(relative_region);
}

} // namespace gemsight::scanner
